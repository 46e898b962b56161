// Finding the other station at start-up, on the in-memory cable with the
// other station scripted and the fake clock.

#include "game/synchronise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/port.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/starfield.h"
#include "screen/status_box.h"
#include "testing/fakes.h"
#include "tests/support/test_cases.h"

namespace {

const std::string kSyncFrame = std::string(18, '#') + "*";
const std::string kClosingFrame = std::string(24, '#') + "*";
const std::string kGiveUpFrame = "ESC#ESC#*";
const char kGiveUpText[] = "Desistiu de jogar...Prima tecla ENTER.";
const std::string kEscapeThenEnter = "\x1B\r";

// The most passes any test lets the station make before its player gives up.
constexpr int kPassLimit = 50;

using Screen = std::vector<std::uint8_t>;

Screen snapshot() {
    const Framebuffer& frame = screenBuffer();
    return Screen(&frame.pixels[0][0], &frame.pixels[0][0] + sizeof frame.pixels);
}

class Synchronise : public ::testing::Test {
  protected:
    void SetUp() override {
        machine.enterGraphics();
        showStatusText("A SINCRONIZAR OS COMPUTADORES...AGUARDE QUE O OUTRO JOGADOR EXECUTE...", 10,
                       200);
        before = snapshot();
        // The other station notes every frame and answers the n-th with
        // answers[n]; this station's player gives up when frame number
        // escapeAtFrame goes out. Every write counts, so that a station
        // that sends something else than sync frames still meets the end.
        machine.peer().onReceive = [this](MemoryCableEnd&, const std::string& written) {
            frames.push_back(written);
            frameTimesMs.push_back(machine.clock.nowMs());
            screens.push_back(snapshot());
            const std::size_t index = frames.size() - 1;
            if (index < answers.size()) station().deliver(answers[index]);
            if (static_cast<int>(frames.size()) == escapeAtFrame) {
                machine.keyboard.type(kEscapeThenEnter);
            }
            if (frames.size() > kPassLimit) throw std::runtime_error("the station never stops");
        };
    }

    MemoryCableEnd& station() { return machine.cable.endA(); }

    // Runs the routine; the status it ended with, or -1 when it returned.
    int run() {
        try {
            synchroniseStations();
            return -1;
        } catch (const GameExit& exit) {
            return exit.status;
        }
    }

    std::vector<std::string> syncFrames(int count) const {
        return std::vector<std::string>(static_cast<std::size_t>(count), kSyncFrame);
    }

    FakeMachine machine;
    std::vector<std::string> answers;
    int escapeAtFrame = 0;  // 0: the player never gives up
    std::vector<std::string> frames;
    std::vector<std::uint64_t> frameTimesMs;
    std::vector<Screen> screens;  // at each frame, after the stars moved
    Screen before;
};

TEST_F(Synchronise, TheOtherStationAlreadyRunningEndsItAfterOneClosingFrame) {
    // The first sync frame is answered with the other station's own.
    answers = {kSyncFrame};
    const std::uint64_t startMs = machine.clock.nowMs();

    EXPECT_EQ(run(), -1);

    EXPECT_EQ(frames, (std::vector<std::string>{kSyncFrame, kClosingFrame}));
    EXPECT_TRUE(station().held()) << "from now on a lost link stays lost";
    EXPECT_EQ(machine.clock.nowMs() - startMs, 0u);
    EXPECT_EQ(station().waiting(), 0u);
}

struct Heard {
    const char* name;
    std::string answer;  // what the other station sends after the first sync frame
    bool counts;
    std::size_t leftOnLine;  // when it counts: what the next phase will find
};

const Heard kHeard[] = {
    {"SyncFrame", std::string(18, '#') + "*", true, 0},
    {"ClosingFrame", std::string(24, '#') + "*", true, 0},
    {"TailOfAFrame", "###*", true, 0},
    {"ThreeHashesCutByATimeOut", "###", true, 0},
    {"ThreeHashesInsideOtherText", "AB###CD*", true, 0},
    {"RestOfTheLineStaysForTheNextPhase", "####*READY#READY#*", true, 13},
    {"TwoHashes", "##*", false, 0},
    {"SeparatedHashes", "#A#B#*", false, 0},
    {"FragmentsOfTwoReceivesDoNotJoin", "##*#*", false, 0},
    {"HashesBehindAZeroByte", std::string("#\0####*", 7), false, 0},
    {"GiveUpOfTheOtherStation", "ESC#ESC#*", false, 0},
    {"ChatLine", "MENSAGE ola#MENSAGE ola#*", false, 0},
    {"Silence", "", false, 0},
};

class SynchroniseHeard : public Synchronise, public ::testing::WithParamInterface<Heard> {};

TEST_P(SynchroniseHeard, OnlyThreeHashesInARowCount) {
    answers = {GetParam().answer};
    escapeAtFrame = 4;

    const int status = run();

    if (GetParam().counts) {
        EXPECT_EQ(status, -1);
        EXPECT_EQ(frames, (std::vector<std::string>{kSyncFrame, kClosingFrame}));
        EXPECT_TRUE(station().held());
        EXPECT_EQ(station().waiting(), GetParam().leftOnLine);
    } else {
        EXPECT_EQ(status, 0) << "the player gave up";
        std::vector<std::string> expected = syncFrames(4);
        expected.push_back(kGiveUpFrame);
        EXPECT_EQ(frames, expected) << "no closing frame";
        EXPECT_FALSE(station().held());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SynchroniseHeard, ::testing::ValuesIn(kHeard), CaseName{});

TEST_F(Synchronise, AloneItKeepsSendingSyncFramesOneTimeOutApart) {
    escapeAtFrame = 6;

    EXPECT_EQ(run(), 0);

    std::vector<std::string> expected = syncFrames(6);
    expected.push_back(kGiveUpFrame);
    EXPECT_EQ(frames, expected);
    ASSERT_EQ(frameTimesMs.size(), 7u);
    for (std::size_t pass = 1; pass < 6; ++pass) {
        EXPECT_EQ(frameTimesMs[pass] - frameTimesMs[pass - 1],
                  static_cast<std::uint64_t>(kByteTimeoutMs))
            << "pass " << pass;
    }
    EXPECT_EQ(frameTimesMs[6], frameTimesMs[5]) << "Escape ends the last receive at once";
}

TEST_F(Synchronise, EscapeGivesUpAndEnterEndsTheProgram) {
    machine.keyboard.type(kEscapeThenEnter);

    EXPECT_EQ(run(), 0);

    EXPECT_EQ(frames, (std::vector<std::string>{kSyncFrame, kGiveUpFrame}));
    EXPECT_TRUE(machine.transcript.has(std::string("status 10 300 ") + kGiveUpText));
    EXPECT_TRUE(machine.transcript.has("exit 0")) << "ended by Enter, not by running out of keys";
    EXPECT_EQ(machine.host.clears, 1);
    EXPECT_TRUE(machine.keyboard.keys.empty());
}

TEST_F(Synchronise, KeysBeforeEnterAreDroppedWhileTheGiveUpTextIsShown) {
    machine.keyboard.type(
        "\x1B"
        "ab\x1B\r");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(frames, (std::vector<std::string>{kSyncFrame, kGiveUpFrame}));
    EXPECT_TRUE(machine.transcript.has("exit 0"));
    EXPECT_TRUE(machine.keyboard.keys.empty());
}

TEST_F(Synchronise, OtherKeysAreReadAndDropped) {
    // A letter, an arrow (0 and its scan code), Enter: one byte each pass.
    machine.keyboard.typeBytes({'a', 0, 72, '\r'});
    answers.assign(5, "");
    answers.push_back(kSyncFrame);  // heard at the sixth pass
    const std::uint64_t startMs = machine.clock.nowMs();

    EXPECT_EQ(run(), -1);

    std::vector<std::string> expected = syncFrames(6);
    expected.push_back(kClosingFrame);
    EXPECT_EQ(frames, expected);
    EXPECT_TRUE(machine.keyboard.keys.empty()) << "no key is left for the next phase";
    // Four passes end their receive on a waiting key, the fifth waits.
    EXPECT_EQ(machine.clock.nowMs() - startMs, static_cast<std::uint64_t>(kByteTimeoutMs));
}

TEST_F(Synchronise, StarsMoveOneStepOfBothFieldsEachPass) {
    escapeAtFrame = 4;
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(frames.size(), 5u) << "four passes, then the give-up frame";
    const std::size_t passes = 4;

    // The same passes again by hand: the upper field built and stepped
    // first, on the screen as it was before.
    Framebuffer& frame = screenBuffer();
    std::memcpy(&frame.pixels[0][0], before.data(), before.size());
    resetRandom();
    Starfield upper(0, 190);
    Starfield lower(220, 240);
    for (std::size_t pass = 0; pass < passes; ++pass) {
        upper.step();
        lower.step();
        EXPECT_TRUE(snapshot() == screens[pass]) << "pass " << pass;
        if (pass > 0) {
            EXPECT_FALSE(screens[pass] == screens[pass - 1]) << "pass " << pass;
        }
    }
    // The status box between the fields is left alone.
    for (int y = 190; y < 220; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * kScreenWidth + x);
            ASSERT_EQ(screens[passes - 1][at], before[at]) << x << "," << y;
        }
    }
}

}  // namespace
