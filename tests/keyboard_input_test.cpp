// The keyboard's byte source as the platform reads it: a key wait must
// learn at once when the input has ended, since the player has then left.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/event_wait.h"

namespace {

class KeyboardInput : public ::testing::Test {
  protected:
    int fds[2] = {-1, -1};
    int foundFlags = -1;  // the read end's, before it became the keyboard
    void SetUp() override {
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        foundFlags = fcntl(fds[0], F_GETFL);
        platform::setKeyboardFd(fds[0]);
    }
    void TearDown() override {
        platform::setKeyboardFd(-1);
        for (int fd : fds) {
            if (fd >= 0) close(fd);
        }
    }
    void endInput() {
        close(fds[1]);
        fds[1] = -1;
    }
};

TEST_F(KeyboardInput, AnEndedInputWakesAKeyWait) {
    endInput();
    EXPECT_EQ(platform::waitFor(-1, 0, KeyWake::Wake, 10000), platform::WaitResult::KeyReady);
    EXPECT_TRUE(platform::keyboardEnded());
    EXPECT_EQ(platform::takeKeyboardByte(), -1);
}

TEST_F(KeyboardInput, KeysLeftBeforeTheEndAreReadFirst) {
    ASSERT_EQ(write(fds[1], "a", 1), 1);
    endInput();
    EXPECT_EQ(platform::waitFor(-1, 0, KeyWake::Wake, 10000), platform::WaitResult::KeyReady);
    EXPECT_FALSE(platform::keyboardEnded());
    EXPECT_EQ(platform::takeKeyboardByte(), 'a');
    EXPECT_EQ(platform::waitFor(-1, 0, KeyWake::Wake, 10000), platform::WaitResult::KeyReady);
    EXPECT_TRUE(platform::keyboardEnded());
}

// Standard input's flags belong to the open file, which the shell and the
// next program share: a station that left it non-blocking would make their
// reads fail at once. A read that waited on the quiet pipe would hang, so
// an alarm ends the run instead.
TEST_F(KeyboardInput, AQuietInputIsAskedWithoutWaitingAndItsFlagsStayAsFound) {
    ASSERT_GE(foundFlags, 0);
    ASSERT_EQ(foundFlags & O_NONBLOCK, 0);
    alarm(10);
    EXPECT_FALSE(platform::keyboardByteWaiting());
    EXPECT_EQ(platform::takeKeyboardByte(), -1);
    EXPECT_EQ(platform::waitFor(-1, 0, KeyWake::Wake, 0), platform::WaitResult::TimedOut);
    EXPECT_FALSE(platform::keyboardEnded());
    EXPECT_EQ(fcntl(fds[0], F_GETFL), foundFlags) << "while it is the keyboard";
    EXPECT_EQ(write(fds[1], "k", 1), 1);
    EXPECT_EQ(platform::takeKeyboardByte(), 'k');
    EXPECT_FALSE(platform::keyboardByteWaiting());
    alarm(0);
    platform::setKeyboardFd(-1);
    EXPECT_EQ(fcntl(fds[0], F_GETFL), foundFlags) << "once it is no longer";
}

TEST_F(KeyboardInput, AnEndedInputDoesNotWakeAWaitThatIgnoresKeys) {
    endInput();
    EXPECT_EQ(platform::waitFor(-1, 0, KeyWake::Ignore, 0), platform::WaitResult::TimedOut);
}

}  // namespace
