#pragma once
// What the game needs from the machine it runs on. Each surface is a small
// table of operations; the platform layer picks one backend for each at
// start-up (and the tests put doubles in their place).

#include <cstddef>
#include <cstdint>
#include <optional>

struct Framebuffer;
class LineSurface;

class VideoSurface {
  public:
    virtual ~VideoSurface() = default;
    // Graphics mode starts: the (black) picture becomes visible.
    virtual void begin() = 0;
    // The picture changed since the last call; show it as soon as the display
    // can. Its change marks hold every change since then, when they are
    // kept.
    virtual void present(const Framebuffer& frame) = 0;
    // Whether present() reads the change marks: only then does the drawing
    // keep them.
    virtual bool readsChangeMarks() const { return false; }
    // Graphics mode ends; the last picture is final.
    virtual void end(const Framebuffer& frame) = 0;
};

class KeyboardSurface {
  public:
    virtual ~KeyboardSurface() = default;
    // True when readKey would not wait: a key byte is there, or none will
    // ever come.
    virtual bool keyWaiting() = 0;
    // The next key byte, waiting for it; -1 when none will ever come
    // (input ended) or the run has been asked to close.
    virtual int readKey() = 0;
};

class SpeakerSurface {
  public:
    virtual ~SpeakerSurface() = default;
    // A continuous square wave at toneHz until the next call.
    virtual void tone(int toneHz) = 0;
    // Silence.
    virtual void silence() = 0;
};

class ClockSurface {
  public:
    virtual ~ClockSurface() = default;
    // Milliseconds on a monotonic clock.
    virtual std::uint64_t nowMs() = 0;
    // Sleeps delayMs; may end early when the run is asked to close.
    virtual void sleepMs(int delayMs) = 0;
};

// What the machine tells the game on its own: the player turned the sound
// on or off with the window's key.
enum class HostNotice { SoundOn, SoundOff };

class HostSurface {
  public:
    virtual ~HostSurface() = default;
    // The next notice, if one has come since the last call.
    virtual std::optional<HostNotice> takeNotice() { return std::nullopt; }
    // True once the window was closed or a termination signal came.
    virtual bool closeRequested() = 0;
    // Blanks the text screen the program was started from.
    virtual void clearTextScreen() = 0;
    // One line of text on the standard output.
    virtual void writeStdoutLine(const char* text) = 0;
    // A number the other station is unlikely to pick as well.
    virtual std::uint32_t randomToken() = 0;
    // Ends the process with this status.
    [[noreturn]] virtual void exitProcess(int status) = 0;
};

class TranscriptSurface {
  public:
    virtual ~TranscriptSurface() = default;
    // One event line, UTF-8, without its line end.
    virtual void writeLine(const char* utf8, std::size_t length) = 0;
};

struct Surfaces {
    VideoSurface* video = nullptr;
    KeyboardSurface* keyboard = nullptr;
    SpeakerSurface* speaker = nullptr;
    ClockSurface* clock = nullptr;
    HostSurface* host = nullptr;
    TranscriptSurface* transcript = nullptr;  // none unless a transcript was asked for
    LineSurface* line = nullptr;
};

Surfaces& surfaces();

// Ends the process through the host; never returns.
[[noreturn]] void endProcess(int status);
