#pragma once
// The window backend: an SDL2 window, keyboard and square-wave speaker,
// all run by a thread of their own so that the window stays alive in
// every wait of the game thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/window/click_keys.h"
#include "platform/window/square_wave.h"
#include "platform/window/window_paint.h"
#include "screen/surfaces.h"

namespace platform {

class SdlWindow final : public VideoSurface, public SpeakerSurface {
  public:
    SdlWindow();
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Starts the window thread and makes the window. On failure returns
    // false with the cause in `error`.
    bool open(std::string& error, WindowPlace place = WindowPlace::Centre, Sound sound = Sound::On);
    // Read end of the pipe on which the window thread writes key bytes.
    int keyboardFd() const;
    // Whether the status line waits for Enter or any key, so that a click
    // answers it.
    void setEnterAsked(bool asked);
    // The cursor the game steers while it waits for a key, which a click
    // on its board moves; none while no board is steered.
    void setSteeredCursor(const std::optional<SteeredCursor>& steered);

    void begin() override;
    void present(const Framebuffer& frame) override;
    // The window is handed only what changed.
    bool readsChangeMarks() const override { return true; }
    void end(const Framebuffer& frame) override;

    void tone(int toneHz) override;
    void silence() override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Where one SDL key-down goes: to the game, or to the window itself. The
// window's own keys never reach the game, and holding one down acts once.
enum class KeyRoute { Game, FullScreen, Sound, Nowhere };
// A key held down repeats its press.
enum class KeyPressKind { First, Repeat };
KeyRoute routeForKey(int sdlKeycode, unsigned sdlModifiers, KeyPressKind kind);

// PC key bytes for one SDL key press that has no character: 0 and the scan
// code, or a single control byte. Returns the number of bytes (0: the key
// is not one the game knows, or it comes as text input instead).
int pcBytesForKey(int sdlKeycode, unsigned char out[2]);

// The code page 860 byte for a Unicode code point typed as text; -1 when
// the code page has none.
int cp860FromCodePoint(unsigned codePoint);

// PC key bytes for one text input event (UTF-8): each character as its code
// page 860 byte, in order; characters the code page lacks and malformed
// sequences are dropped. Writes at most `capacity` bytes, returns how many.
int pcBytesForText(const char* utf8, unsigned char* out, int capacity);

}  // namespace platform
