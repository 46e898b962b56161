#pragma once
// The window backend: an SDL2 window, keyboard and square-wave speaker,
// all run by a thread of their own so that the window stays alive in
// every wait of the game thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/window/click_keys.h"
#include "platform/window/picture_geometry.h"
#include "platform/window/square_wave.h"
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
    // The sound as the player last set it with F2, once for each change;
    // nothing when it has not changed since the last call.
    std::optional<Sound> takeSoundChange();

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

}  // namespace platform
