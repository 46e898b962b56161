/*
 * Checks how a run ends and what it leaves behind, on a fake machine already in graphics mode. The
 * ways of leaving end in a GameExit exception that carries the exit status, which lets a test
 * catch the end and then read the transcript, the sent bytes and the keys still waiting. The order
 * of the transcript matters: both boards come just before the exit line, which is last. A close
 * handler turns an ended keyboard input or a close request into the same exit from inside getch or
 * delay.
 */
#include "game/lifecycle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "board/board.h"
#include "game/game_state.h"
#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/surfaces.h"
#include "testing/fakes.h"

namespace {

class Lifecycle : public ::testing::Test {
  protected:
    FakeMachine machine;
    void SetUp() override { machine.enterGraphics(); }
};

TEST_F(Lifecycle, QuitGameLeavesGraphicsClearsTheScreenAndEndsWithExitLast) {
    try {
        quitGame(0);
        // Caught by hand instead of with EXPECT_THROW because the status inside the exception is
        // checked too.
        FAIL() << "quitGame returned";
    } catch (const GameExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    EXPECT_EQ(machine.video.ends, 1);
    EXPECT_FALSE(graphicsActive());
    EXPECT_EQ(machine.host.clears, 1);
    ASSERT_FALSE(machine.transcript.lines.empty());
    EXPECT_EQ(machine.transcript.lines.back(), "exit 0");
}

// The boards are stored column by column, and so the lines read: a cell
// (x, y) is the character x * 10 + y of its board's line.
TEST_F(Lifecycle, QuitGameWritesBothBoardsJustBeforeTheExit) {
    ownBoard.set(3, 7, CELL_HIT);
    ownBoard.set(0, 1, CELL_SHIP);
    targetBoard.set(9, 0, CELL_MISS);
    targetBoard.set(9, 9, CELL_SHIP);
    // An untouched cell is written as '1'. Cell (3, 7) is character 3 * 10 + 7 = 37 of the line,
    // so swapping x and y would put the '8' at 73.
    std::string own(kBoardSize * kBoardSize, '1');
    own[3 * kBoardSize + 7] = '8';
    own[0 * kBoardSize + 1] = 'c';
    std::string target(kBoardSize * kBoardSize, '1');
    target[9 * kBoardSize + 0] = '9';
    target[9 * kBoardSize + 9] = 'c';
    EXPECT_THROW(quitGame(3), GameExit);
    const auto& lines = machine.transcript.lines;
    // Stops here when lines are missing, since size() - 3 is unsigned and would wrap to a huge
    // index.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "board own " + own);
    EXPECT_EQ(lines[lines.size() - 2], "board target " + target);
    EXPECT_EQ(lines.back(), "exit 3");
}

TEST_F(Lifecycle, FlushKeyboardDropsEveryWaitingKey) {
    machine.keyboard.type("abc\x1B");
    flushKeyboard();
    EXPECT_TRUE(machine.keyboard.keys.empty());
}

// Keys that never run dry, as from a file of zeros on standard input.
class EndlessKeyboard final : public KeyboardSurface {
  public:
    // A flush that loops until no key waits would never return. The limit in readKey turns such a
    // hang into an exception that fails the test.
    bool keyWaiting() override { return true; }
    int readKey() override {
        if (++reads > kGiveUpAfter) throw std::runtime_error("the flush never ended");
        return 0;
    }
    static constexpr int kGiveUpAfter = 1000000;
    int reads = 0;
};

TEST_F(Lifecycle, FlushKeyboardEndsOnInputThatNeverRunsDry) {
    EndlessKeyboard endless;
    surfaces().keyboard = &endless;
    EXPECT_NO_THROW(flushKeyboard());
    EXPECT_GT(endless.reads, 0) << "what was waiting is still dropped";
}

TEST_F(Lifecycle, GiveUpShowsItsTextSendsEscAndWaitsForEnterOnly) {
    // The x, Esc, space and d must not end the wait; only the Enter does. The space after \x1B
    // also keeps the d from being read as a further hex digit.
    machine.keyboard.type(
        "x\x1B d\r"
        "after");
    EXPECT_THROW(giveUp(), GameExit);
    EXPECT_TRUE(machine.transcript.has("status 10 300 Desistiu de jogar...Prima tecla ENTER."));
    EXPECT_EQ(machine.takeSent(), "ESC#ESC#*");
    EXPECT_EQ(std::string(machine.keyboard.keys.begin(), machine.keyboard.keys.end()), "after")
        << "keys after the Enter are not read";
    EXPECT_EQ(machine.transcript.lines.back(), "exit 0");
}

TEST_F(Lifecycle, KeyboardInputEndingEndsTheRunAsClosingTheWindowDoes) {
    setCloseHandler(leaveAtOnce);
    // Nothing was typed, so getch meets the end of the input and the close handler has to run.
    EXPECT_THROW(getch(), GameExit);
    EXPECT_EQ(machine.takeSent(), "ESC#ESC#*");
    EXPECT_EQ(machine.transcript.lines.back(), "exit 0");
}

TEST_F(Lifecycle, ACloseRequestEndsTheRunAtTheNextWaitWithoutWaitingForEnter) {
    setCloseHandler(leaveAtOnce);
    machine.host.closeAsked = true;
    // An Enter is ready so that a wait for it would not hang but use it up, which the count of
    // keys below would show.
    machine.keyboard.type("\r");
    EXPECT_THROW(delay(10), GameExit);
    EXPECT_EQ(machine.takeSent(), "ESC#ESC#*");
    EXPECT_EQ(machine.keyboard.keys.size(), 1u) << "no key was read";
}

}  // namespace
