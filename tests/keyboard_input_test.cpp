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
    void SetUp() override {
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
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

TEST_F(KeyboardInput, AnEndedInputDoesNotWakeAWaitThatIgnoresKeys) {
    endInput();
    EXPECT_EQ(platform::waitFor(-1, 0, KeyWake::Ignore, 0), platform::WaitResult::TimedOut);
}

}  // namespace
