#include "game/lifecycle.h"

#include <gtest/gtest.h>

#include <stdexcept>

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

TEST_F(Lifecycle, FlushKeyboardDropsEveryWaitingKey) {
    machine.keyboard.type("abc\x1B");
    flushKeyboard();
    EXPECT_TRUE(machine.keyboard.keys.empty());
}

// Keys that never run dry, as from a file of zeros on standard input.
class EndlessKeyboard final : public KeyboardSurface {
  public:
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
    EXPECT_THROW(getch(), GameExit);
    EXPECT_EQ(machine.takeSent(), "ESC#ESC#*");
    EXPECT_EQ(machine.transcript.lines.back(), "exit 0");
}

TEST_F(Lifecycle, ACloseRequestEndsTheRunAtTheNextWaitWithoutWaitingForEnter) {
    setCloseHandler(leaveAtOnce);
    machine.host.closeAsked = true;
    machine.keyboard.type("\r");
    EXPECT_THROW(delay(10), GameExit);
    EXPECT_EQ(machine.takeSent(), "ESC#ESC#*");
    EXPECT_EQ(machine.keyboard.keys.size(), 1u) << "no key was read";
}

}  // namespace
