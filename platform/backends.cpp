#include "platform/backends.h"

#include <sys/random.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "after_game/after_game.h"
#include "asking_again/asking_again.h"
#include "game/after_game.h"
#include "game/game_events.h"
#include "game/look.h"
#include "game/ready_words.h"
#include "game/score_keeper.h"
#include "link/line.h"
#include "platform/bound_error_box.h"
#include "platform/computer/computer_keyboard.h"
#include "platform/computer/computer_opponent.h"
#include "platform/event_wait.h"
#include "platform/file_score_keeper.h"
#include "platform/formatted.h"
#include "platform/line/paired_line.h"
#include "platform/line/tcp_line.h"
#include "platform/line/tty_line.h"
#include "platform/message_box.h"
#include "platform/png_screenshot.h"
#include "platform/score_file.h"
#include "platform/transcript_file.h"
#include "platform/window/sdl_message_box.h"
#include "platform/window/sdl_window.h"
#include "screen/framebuffer.h"
#include "screen/surfaces.h"
#include "screen/transcript.h"
#include "screen/translation.h"

namespace platform {
namespace {

void stopComputerPlayer();

class RealClock final : public ClockSurface {
  public:
    std::uint64_t nowMs() override { return monotonicMs(); }
    void sleepMs(int delayMs) override {
        const std::uint64_t deadline = monotonicMs() + static_cast<std::uint64_t>(delayMs);
        for (;;) {
            std::uint64_t now = monotonicMs();
            if (now >= deadline) return;
            // The wait may end before its time, so the remainder is worked out afresh on each
            // pass: a 500 ms sleep woken after 120 ms waits another 380. A closing program ends
            // the sleep early.
            if (waitFor(-1, 0, KeyWake::Ignore, static_cast<int>(deadline - now)) ==
                WaitResult::Closing) {
                return;
            }
        }
    }
};

class FdKeyboard final : public KeyboardSurface {
  public:
    // An ended input has a "key" too: reading it says that none will come,
    // so a phase that only asks whether a key is waiting still sees the
    // player leave.
    bool keyWaiting() override { return keyboardByteWaiting() || keyboardEnded(); }
    int readKey() override {
        for (;;) {
            // Queued bytes are taken before the end of input is tested, so keys typed just before
            // the input ended are still delivered. The result -1 means that no key will come, or
            // that the program is closing.
            int byte = takeKeyboardByte();
            if (byte >= 0) return byte;
            if (keyboardEnded()) return -1;
            if (waitFor(-1, 0, KeyWake::Wake, -1) == WaitResult::Closing) return -1;
        }
    }
};

class SilentSpeaker final : public SpeakerSurface {
  public:
    void tone(int) override {}
    void silence() override {}
};

class HeadlessVideo final : public VideoSurface {
  public:
    void begin() override {}
    void present(const Framebuffer&) override {}
    void end(const Framebuffer&) override {}
};

class ProcessHost final : public HostSurface {
  public:
    bool closeRequested() override { return platform::closeRequested(); }
    std::optional<HostNotice> takeNotice() override {
        if (window == nullptr) return std::nullopt;
        const std::optional<Sound> sound = window->takeSoundChange();
        if (!sound) return std::nullopt;
        return *sound == Sound::On ? HostNotice::SoundOn : HostNotice::SoundOff;
    }
    SdlWindow* window = nullptr;  // whose F2 the game hears of
    void clearTextScreen() override {
        if (isatty(STDOUT_FILENO)) std::fputs("\033[H\033[2J", stdout);
        std::fflush(stdout);
    }
    void writeStdoutLine(const char* text) override {
        std::puts(text);
        std::fflush(stdout);
    }
    std::uint32_t randomToken() override {
        std::uint32_t token = 0;
        if (getrandom(&token, sizeof token, 0) != static_cast<ssize_t>(sizeof token)) {
            token = static_cast<std::uint32_t>(monotonicMs() * 2654435761u) ^
                    static_cast<std::uint32_t>(getpid());
        }
        return token;
    }
    [[noreturn]] void exitProcess(int status) override {
        stopComputerPlayer();
        std::fflush(nullptr);
        std::exit(status);
    }
};

// Empty means that no screenshot is wanted. Both paths are set by startPlatform once the path has
// passed its check.
std::string screenshotPath;
std::string screenshotAside;
// A fault that stops one screenshot stops the next as well: each kind is
// told once, not at every SIGUSR1.
bool screenshotCannotWriteTold = false;
bool screenshotCannotReplaceTold = false;

void takeScreenshot(const Framebuffer& frame) {
    if (screenshotPath.empty()) return;
    std::string cause;
    const ScreenshotFault fault = writeScreenshot(frame, screenshotPath, screenshotAside, cause);
    if (fault == ScreenshotFault::None) return;
    // A reference, so that setting it below marks the flag of this kind of fault. A write fault
    // followed by a replace fault prints two messages; further faults of either kind print none.
    bool& told = fault == ScreenshotFault::CannotWrite ? screenshotCannotWriteTold
                                                       : screenshotCannotReplaceTold;
    if (told) return;
    told = true;
    std::fprintf(stderr, "salvo: %s\n",
                 settingFault("SALVO_SCREENSHOT", screenshotPath, cause).c_str());
}

void screenshotOnSignal() {
    takeScreenshot(screenBuffer());
}

// Writes the screenshot when graphics mode ends, before the picture goes.
class ScreenshotVideo final : public VideoSurface {
  public:
    explicit ScreenshotVideo(VideoSurface* inner) : inner_(inner) {}
    void begin() override {
        active_ = true;
        inner_->begin();
    }
    void present(const Framebuffer& frame) override { inner_->present(frame); }
    // Must be forwarded: the base class has an answer of its own, which would otherwise hide that
    // of the wrapped backend.
    bool readsChangeMarks() const override { return inner_->readsChangeMarks(); }
    void end(const Framebuffer& frame) override {
        // Only the first end after a begin takes a picture. An end without a begin, or a repeated
        // one, still reaches the inner backend but leaves the screenshot file alone.
        if (active_) takeScreenshot(frame);
        active_ = false;
        inner_->end(frame);
    }

  private:
    VideoSurface* inner_;
    bool active_ = false;
};

// Tells the window what the game waits for, for the clicks: the cursor it
// steers, and whether a text waits for Enter (or any key).
class WindowWatcher final : public GameObserver {
  public:
    explicit WindowWatcher(SdlWindow& window) : window_(window) {}
    void onGameEvent(const GameEvent& event) override {
        switch (event.kind) {
            case GameEventKind::CursorShown:
                window_.setEnterAsked(false);
                window_.setSteeredCursor(SteeredCursor{event.board, event.x, event.y});
                break;
            case GameEventKind::CursorHidden:
                window_.setSteeredCursor(std::nullopt);
                break;
            case GameEventKind::Asked:
                window_.setEnterAsked(event.prompt == Prompt::EnterToLeave ||
                                      event.prompt == Prompt::FleetRefused ||
                                      event.prompt == Prompt::Overflow);
                break;
            case GameEventKind::TargetCell:
            case GameEventKind::ShipReported:
            case GameEventKind::ShotLanded:
            case GameEventKind::FleetRevealed:
            case GameEventKind::NewGameOffered:
            case GameEventKind::PeerWantsNewGame:
            case GameEventKind::PeerLeft:
            case GameEventKind::NewGameBegins:
                break;
        }
    }

  private:
    SdlWindow& window_;
};

// Fleets and shots that differ from run to run.
std::uint64_t freshSeed() {
    std::uint64_t seed = 0;
    if (getrandom(&seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed)) {
        // Multiplication binds tighter than the exclusive or, so the clock value is spread over
        // the 64 bits first, wrapping on overflow, and the process id is mixed in afterwards.
        seed = monotonicMs() * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(getpid());
    }
    return seed;
}

// A terminal on standard input gives its keys at once and unchanged.
termios savedStdin;
// Becomes true only after the old modes were saved and the new ones applied, so restoreStdin
// cannot write back a savedStdin that was never filled.
bool stdinRaw = false;

void restoreStdin() {
    if (stdinRaw) tcsetattr(STDIN_FILENO, TCSANOW, &savedStdin);
}

void makeStdinRaw() {
    // A pipe or a file has no terminal modes and is read as it is.
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedStdin) != 0) return;
    termios raw = savedStdin;
    // Without ICANON a key arrives before Enter is pressed, and without ECHO it is not printed.
    // ISIG is left alone, so Ctrl-C still raises its signal.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    // With ICRNL off, Enter arrives as 13 instead of being turned into 10. With IXON off, Ctrl-S
    // and Ctrl-Q arrive as keys instead of stopping and restarting output.
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
    // A blocking read returns as soon as one byte is there, with no timer running.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
        stdinRaw = true;
        std::atexit(restoreStdin);
    }
}

// Backends live for the whole run; they are torn down with the process.
struct Installed {
    RealClock clock;
    FdKeyboard keyboard;
    SilentSpeaker silentSpeaker;
    HeadlessVideo headlessVideo;
    ProcessHost host;
    std::unique_ptr<TranscriptSurface> transcript;
    std::unique_ptr<ComputerKeyboard> computer;
    AskingAgain askingAgain;
    AfterGameExtension afterGame;
    std::unique_ptr<WindowWatcher> windowWatcher;
    std::unique_ptr<LineSurface> line;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<ScreenshotVideo> video;
    std::unique_ptr<FileScoreKeeper> scoreKeeper;
};

const char* environmentValue(const char* name) {
    return std::getenv(name);
}

// Created at the first call, whether that comes from openTranscript or startPlatform. The surfaces
// point into this object, so it must stay at one address.
Installed& installed() {
    static Installed* backends = new Installed;  // never destroyed: exit paths use it last
    return *backends;
}

void sdlErrorBoxBoundToStation(const std::string& line) {
    showBoundToStation(line, sdlErrorBox);
}

// The computer player's thread reads tables that std::exit destroys, so
// every way out ends it before anything is torn down: the game's (through
// the host), a refused start, and, registered once it runs, any other
// exit a library may take.
void stopComputerPlayer() {
    if (ComputerKeyboard* computer = installed().computer.get()) computer->stop();
}

ReadyWord playedByWord(const Settings& settings) {
    if (settings.player == PlayerKind::Person) return ReadyWord::PlayedByPerson;
    switch (settings.computerLevel) {
        case 1:
            return ReadyWord::PlayedByComputer1;
        case 2:
            return ReadyWord::PlayedByComputer2;
        default:
            return ReadyWord::PlayedByComputer3;
    }
}

}  // namespace

bool startPlatform(const Settings& settings, std::string& error) {
    installWakeups();
    Installed& backends = installed();
    Surfaces& s = surfaces();
    s.clock = &backends.clock;
    s.host = &backends.host;
    s.keyboard = &backends.keyboard;

    // Refused before the port is opened: a bad path leaves the line as it was.
    std::string cause;
    if (!settings.screenshotPath.empty()) {
        cause = screenshotPathFault(settings.screenshotPath);
        if (!cause.empty()) {
            error = settingFault("SALVO_SCREENSHOT", settings.screenshotPath, cause);
            return false;
        }
        screenshotPath = settings.screenshotPath;
        screenshotAside = screenshotAsidePath(screenshotPath);
    }
    setScreenshotAction(screenshotOnSignal);

    switch (settings.portKind) {
        case PortKind::Tcp:
            backends.line = openTcpLine(settings.tcp, cause);
            break;
        case PortKind::Computer:
            backends.line = startComputerOpponent(settings, cause);
            break;
        case PortKind::Inherited:
            backends.line = openInheritedLine(settings.inheritedFd, cause);
            break;
        case PortKind::Device:
            backends.line = openTtyLine(settings.devicePath, cause);
            break;
    }
    if (!backends.line) {
        error = settingFault("SALVO_PORT", settings.portValue, cause);
        return false;
    }
    s.line = backends.line.get();

    VideoSurface* video = &backends.headlessVideo;
    int keyboardFd = -1;
    s.speaker = &backends.silentSpeaker;
    if (settings.video == VideoMode::Window) {
        backends.window = std::make_unique<SdlWindow>();
        if (!backends.window->open(cause, settings.windowPlace, settings.sound)) {
            error =
                formatted(trUtf8("%s (SALVO_VIDEO=headless runs without a window)"), cause.c_str());
            return false;
        }
        video = backends.window.get();
        backends.host.window = backends.window.get();
        s.speaker = backends.window.get();
        keyboardFd = backends.window->keyboardFd();
    } else if (settings.player == PlayerKind::Person) {
        makeStdinRaw();
        keyboardFd = STDIN_FILENO;
    }
    if (settings.player == PlayerKind::Computer) {
        // A computer player reads no person's keys, so whatever stands on its
        // standard input or comes from its window cannot play for it.
        const std::uint64_t seed = settings.seed ? *settings.seed : freshSeed();
        backends.computer = ComputerKeyboard::start(
            static_cast<player::Level>(settings.computerLevel), seed,
            player::paceFrom(settings.paceMs.value_or(kDefaultPaceMs)), cause);
        if (!backends.computer) {
            // The refusal's box is shown from a process forked off this
            // one: the window, not shown yet, goes first, and with it the
            // only other thread that knows SDL.
            s.speaker = &backends.silentSpeaker;
            backends.window.reset();
            error = cause;
            return false;
        }
        // The tables it reads were made as it was: they are destroyed only
        // after this has run.
        std::atexit(stopComputerPlayer);
        addGameObserver(backends.computer.get());
        keyboardFd = backends.computer->keyboardFd();
    }
    if (backends.window && settings.player == PlayerKind::Person) {
        backends.windowWatcher = std::make_unique<WindowWatcher>(*backends.window);
        addGameObserver(backends.windowWatcher.get());
    }
    setKeyboardFd(keyboardFd);
    backends.video = std::make_unique<ScreenshotVideo>(video);
    s.video = backends.video.get();
    // Offered in our READY; used only once the other station offers it too.
    const bool salvo = settings.protocol == Protocol::Salvo;
    installLineExtension(salvo ? &backends.askingAgain : nullptr);
    setReadyWordOffer(ReadyWord::LastShotEnds, salvo ? Offer::Made : Offer::Withheld);
    setReadyWordOffer(ReadyWord::TextCheck, salvo ? Offer::Made : Offer::Withheld);
    // Who plays this station, for the other's record; a station played by
    // the computer at another PC says its level here too.
    setReadyWordOffer(playedByWord(settings), salvo ? Offer::Made : Offer::Withheld);
    // The design look draws none of the after-game, and a station that does
    // not take part in it does not offer it.
    const bool afterGame = salvo && settings.look == ::Look::Salvo;
    installAfterGame(afterGame ? &backends.afterGame : nullptr);
    setLook(settings.look);
    // Only a person's games are a record of a player; the file is first
    // touched when a game ends.
    if (settings.player == PlayerKind::Person && settings.scores == ScoreKeeping::Kept) {
        backends.scoreKeeper = std::make_unique<FileScoreKeeper>(scoreFolder(environmentValue),
                                                                 backends.clock, stderr);
    }
    installScoreKeeper(backends.scoreKeeper.get());
    return true;
}

bool openTranscript(const char* path, std::string& error) {
    if (!path || !*path) return true;
    Installed& backends = installed();
    std::string cause = transcriptPathFault(path);
    if (cause.empty()) backends.transcript = openTranscriptFile(path, cause);
    if (!backends.transcript) {
        error = settingFault("SALVO_TRANSCRIPT", path, cause);
        return false;
    }
    surfaces().transcript = backends.transcript.get();
    return true;
}

void reportRefusedStart(int status) {
    transcriptExit(status);
}

void refuseStart(const char* program, const std::string& message) {
    refuseStart(program, message, sdlErrorBoxBoundToStation);
}

void refuseStart(const char* program, const std::string& message, ErrorBox box) {
    tellRefusal(std::string(program) + ": " + message,
                {stderr, standardErrorStream(), intendedVideoMode(environmentValue), box});
    reportRefusedStart(1);
    stopComputerPlayer();
    std::exit(1);
}

bool startFromEnvironment(std::string& error) {
    Settings settings;
    // The && chain fixes the order and stops at the first failure, so error holds the cause from
    // that step and nothing after it is started.
    return openTranscript(std::getenv("SALVO_TRANSCRIPT"), error) &&
           readSettings(environmentValue, settings, error) && startPlatform(settings, error);
}

}  // namespace platform
