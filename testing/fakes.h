#pragma once
// Doubles for every surface, so that the game runs in a test on a fake
// clock, with scripted keys and an in-memory cable.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "screen/framebuffer.h"
#include "screen/surfaces.h"
#include "testing/memory_cable.h"

// A text as a plain frame on the line.
inline std::string plainFrame(const std::string& text) {
    return text + "#" + text + "#*";
}

// Bytes written as numbers, for keys and cells that have no readable
// character.
inline std::string bytesOf(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// Thrown where the process would end, so that a test sees how it ended.
struct GameExit {
    int status;
};

// Time moves only when something sleeps or waits.
class FakeClock final : public ClockSurface {
  public:
    std::uint64_t nowMs() override { return nowMs_; }
    void sleepMs(int delayMs) override { nowMs_ += static_cast<std::uint64_t>(delayMs); }
    void advance(std::uint64_t ms) { nowMs_ += ms; }

  private:
    std::uint64_t nowMs_ = 1000;
};

class ScriptedKeyboard final : public KeyboardSurface {
  public:
    void type(const std::string& bytes) {
        for (unsigned char c : bytes) keys.push_back(c);
    }
    void typeBytes(std::initializer_list<int> bytes) {
        for (int b : bytes) keys.push_back(static_cast<std::uint8_t>(b));
    }
    // Keys a player types only once the station sits waiting for a key, one
    // group at each wait: keys typed before a prompt has flushed the
    // keyboard would be lost.
    void typeWhenIdle(const std::string& bytes) { later.push_back({bytes, false}); }
    // Keys typed while the station waits for anything, a key or not.
    void typeInAnyWait(const std::string& bytes) { later.push_back({bytes, true}); }
    void releaseLater(KeyWake keyWake = KeyWake::Wake) {
        if (!keys.empty() || later.empty()) return;
        if (keyWake == KeyWake::Ignore && !later.front().inAnyWait) return;
        type(later.front().bytes);
        later.pop_front();
    }
    bool keyWaiting() override { return !keys.empty(); }
    int readKey() override {
        releaseLater();
        if (keys.empty()) return -1;  // the script has run out
        int key = keys.front();
        keys.pop_front();
        return key;
    }
    std::deque<std::uint8_t> keys;
    struct LaterKeys {
        std::string bytes;
        bool inAnyWait;
    };
    std::deque<LaterKeys> later;
};

class RecordingSpeaker final : public SpeakerSurface {
  public:
    void tone(int toneHz) override { calls.push_back(toneHz); }
    void silence() override { calls.push_back(0); }
    std::vector<int> calls;  // 0 for silence
};

class CountingVideo final : public VideoSurface {
  public:
    void begin() override { ++begins; }
    void present(const Framebuffer&) override { ++presents; }
    void end(const Framebuffer&) override { ++ends; }
    bool readsChangeMarks() const override { return readsMarks; }
    int begins = 0;
    int presents = 0;
    int ends = 0;
    bool readsMarks = false;  // as a window does
};

class FakeHost final : public HostSurface {
  public:
    bool closeRequested() override { return closeAsked; }
    void clearTextScreen() override { ++clears; }
    void writeStdoutLine(const char* text) override { stdoutLines.emplace_back(text); }
    std::uint32_t randomToken() override { return token; }
    [[noreturn]] void exitProcess(int status) override { throw GameExit{status}; }
    std::optional<HostNotice> takeNotice() override {
        if (notices.empty()) return std::nullopt;
        const HostNotice notice = notices.front();
        notices.erase(notices.begin());
        return notice;
    }
    std::vector<HostNotice> notices;  // what the machine tells next, in order
    bool closeAsked = false;
    std::uint32_t token = 1000;
    int clears = 0;
    std::vector<std::string> stdoutLines;
};

class RecordingTranscript final : public TranscriptSurface {
  public:
    // The game's typed events ("event ...") are kept apart from what the
    // player was shown, heard and logged, so that tests of either read
    // only their own.
    void writeLine(const char* utf8, std::size_t length) override {
        std::string line(utf8, length);
        (line.rfind("event ", 0) == 0 ? events : lines).push_back(std::move(line));
    }
    std::vector<std::string> lines;
    std::vector<std::string> events;
    bool has(const std::string& line) const;
    std::vector<std::string> linesStartingWith(const std::string& prefix) const;
    // What follows `prefix` on each line that starts with it.
    std::vector<std::string> textsAfter(const std::string& prefix) const;
};

// The surfaces wired to the doubles, the game state back to its start.
class FakeMachine {
  public:
    FakeMachine();
    ~FakeMachine();
    FakeMachine(const FakeMachine&) = delete;
    FakeMachine& operator=(const FakeMachine&) = delete;

    FakeClock clock;
    ScriptedKeyboard keyboard;
    RecordingSpeaker speaker;
    CountingVideo video;
    FakeHost host;
    RecordingTranscript transcript;
    MemoryCable cable{clock, keyboard};

    // Graphics mode on, as the game has it from start-up.
    void enterGraphics();
    // The game's own ways out: a close ends the run as giving up does, and
    // a wait without a limit gives way to Escape and to a lost link.
    void useTheGamesWaysOut();

    // The other station's end of the cable.
    MemoryCableEnd& peer() { return cable.endB(); }
    // Bytes the station under test has sent, taken off the cable.
    std::string takeSent();
};
