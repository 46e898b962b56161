// Byte access to the cable, on the in-memory cable and the fake clock.

#include "link/port.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "screen/graphics.h"
#include "testing/fakes.h"
#include "tests/support/test_cases.h"

namespace {

// Every test gets its own machine. station() is the cable end through which a test delivers bytes
// for the port to receive. Waiting moves the fake clock and not real time, so elapsed times can be
// compared for equality.
class Port : public ::testing::Test {
  protected:
    FakeMachine machine;
    MemoryCableEnd& station() { return machine.cable.endA(); }
    std::uint64_t elapsedMs(std::uint64_t sinceMs) { return machine.clock.nowMs() - sinceMs; }
};

TEST_F(Port, SilentLineGivesZeroAndTimesOutAfterOneTimeOut) {
    // Cleared first, so that the value checked below can only have been set by this receive.
    linkTimedOut = 0;
    const std::uint64_t startMs = machine.clock.nowMs();
    // Zero is also a valid byte, so the return value alone does not tell silence from data;
    // linkTimedOut does.
    EXPECT_EQ(receiveByte(), 0);
    EXPECT_EQ(linkTimedOut, kTimedOut);
    EXPECT_EQ(elapsedMs(startMs), static_cast<std::uint64_t>(kByteTimeoutMs));
}

struct WaitingByte {
    const char* name;
    unsigned char value;
};

// A zero byte and the end marks must come through like any other byte.
const WaitingByte kWaitingBytes[] = {
    {"Letter", 'A'},   {"Zero", 0x00},           {"AllBitsSet", 0xFF},
    {"PlainEnd", '*'}, {"Acknowledgement", '&'}, {"HighCodePage", 0x87},
};

class PortWaitingByte : public Port, public ::testing::WithParamInterface<WaitingByte> {};

TEST_P(PortWaitingByte, IsReturnedAtOnceWithoutTimeOut) {
    // The count constructor keeps a zero byte as a string of length one. A "\0" literal would
    // convert to an empty string and deliver nothing.
    station().deliver(std::string(1, static_cast<char>(GetParam().value)));
    const std::uint64_t startMs = machine.clock.nowMs();
    // Both sides are compared as unsigned char. Where char is signed, 0xFF would otherwise be -1
    // on one side and 255 on the other.
    EXPECT_EQ(static_cast<unsigned char>(receiveByte()), GetParam().value);
    EXPECT_EQ(linkTimedOut, 0);
    EXPECT_EQ(elapsedMs(startMs), 0u);
    EXPECT_EQ(station().waiting(), 0u);
}

TEST_P(PortWaitingByte, ClearsTheTimeOutOfThePreviousReceive) {
    EXPECT_EQ(receiveByte(), 0);
    // Without a time-out actually recorded here, the check for 0 at the end would prove nothing,
    // hence ASSERT.
    ASSERT_EQ(linkTimedOut, kTimedOut);
    station().deliver(std::string(1, static_cast<char>(GetParam().value)));
    EXPECT_EQ(static_cast<unsigned char>(receiveByte()), GetParam().value);
    EXPECT_EQ(linkTimedOut, 0);
}

INSTANTIATE_TEST_SUITE_P(Values, PortWaitingByte, ::testing::ValuesIn(kWaitingBytes), CaseName{});

TEST_F(Port, BytesComeInTheOrderTheyArrived) {
    station().deliver("AB");
    EXPECT_EQ(receiveByte(), 'A');
    EXPECT_EQ(receiveByte(), 'B');
    // The third receive finds the line empty, which shows that each of the first two took exactly
    // one byte off it.
    EXPECT_EQ(receiveByte(), 0);
    EXPECT_EQ(linkTimedOut, kTimedOut);
}

// Stays silent for a number of reads, then has one byte; a receive that
// still reads after that byte would wait for ever, so the line refuses to
// be read much longer than the script.
class LateLine final : public LineSurface {
  public:
    LateLine(ClockSurface& clock, int silentReads, std::uint8_t value)
        : clock_(clock), silentReads_(silentReads), value_(value) {}

    // The count goes up first, so with three silent reads, reads 1 to 3 time out and read 4 gives
    // the byte. Later reads are silent again up to read 53, and read 54 throws. The byte is left
    // untouched on a time-out.
    LineRead readByte(std::uint8_t& byte, int timeoutMs, KeyWake) override {
        ++reads;
        if (reads > silentReads_ + kSpareReads) throw std::runtime_error("read past the script");
        if (reads == silentReads_ + 1) {
            byte = value_;
            return LineRead::Byte;
        }
        // Sleeping for the time asked moves the fake clock as a silent line would, which lets the
        // test count waits by elapsed time.
        clock_.sleepMs(timeoutMs);
        return LineRead::TimedOut;
    }
    void writeBytes(const std::uint8_t*, std::size_t) override {}
    void setup() override {}
    bool lost() override { return false; }
    void holdConnection() override {}

    int reads = 0;

  private:
    static constexpr int kSpareReads = 50;
    ClockSurface& clock_;
    int silentReads_;
    std::uint8_t value_;
};

struct LateByte {
    const char* name;
    int silentReads;
    unsigned char value;
};

const LateByte kLateBytes[] = {
    {"WaitingAlready", 0, 'Q'},
    {"ZeroAfterThreeTimeOuts", 3, 0x00},
    {"AllBitsSetAfterOneTimeOut", 1, 0xFF},
    {"AcknowledgementAfterManyTimeOuts", 300, '&'},
};

class PortReceiveByteWait : public Port, public ::testing::WithParamInterface<LateByte> {};

TEST_P(PortReceiveByteWait, ReturnsTheFirstByteThatArrivesWhateverItsValue) {
    LateLine line(machine.clock, GetParam().silentReads, GetParam().value);
    // From here on the port reads this scripted line and not the machine's cable.
    surfaces().line = &line;
    const std::uint64_t startMs = machine.clock.nowMs();

    EXPECT_EQ(static_cast<unsigned char>(receiveByteWait()), GetParam().value);
    EXPECT_EQ(linkTimedOut, 0);
    // For 300 silent reads this expects 301 reads and 300 time-outs on the clock: the read that
    // brings the byte costs no time.
    EXPECT_EQ(line.reads, GetParam().silentReads + 1) << "reads stop at the byte";
    EXPECT_EQ(elapsedMs(startMs),
              static_cast<std::uint64_t>(GetParam().silentReads) * kByteTimeoutMs);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, PortReceiveByteWait, ::testing::ValuesIn(kLateBytes),
                         CaseName{});

TEST_F(Port, ReceiveByteWaitTakesAZeroThatArrivesAfterSilentReads) {
    // The byte comes at the fourth wait on the empty line; a wait that went
    // on past it would find only silence.
    int silentReads = 0;
    // onIdle runs when a read finds the line empty. The fourth call delivers the byte while that
    // read is still waiting, so the read ends with it and only three full time-outs pass.
    station().onIdle = [&](KeyWake) {
        if (++silentReads == 4) station().deliver(std::string(1, '\0'));
        // Turns a wait that misses the byte into a failed test; otherwise it would loop for ever.
        if (silentReads > 50) throw std::runtime_error("the wait did not end at the byte");
    };
    const std::uint64_t startMs = machine.clock.nowMs();
    EXPECT_EQ(receiveByteWait(), 0);
    // The returned 0 looks the same as silence. A cleared linkTimedOut is what shows that a real
    // zero byte arrived.
    EXPECT_EQ(linkTimedOut, 0);
    EXPECT_EQ(silentReads, 4);
    EXPECT_EQ(elapsedMs(startMs), static_cast<std::uint64_t>(3 * kByteTimeoutMs));
}

TEST_F(Port, ReceiveByteOrKeyEndsAtOnceWhenAKeyIsWaiting) {
    machine.keyboard.type("k");
    const std::uint64_t startMs = machine.clock.nowMs();
    EXPECT_EQ(receiveByteOrKey(), 0);
    // A waiting key is reported just like silence, with 0 and kTimedOut, though no time has
    // passed. A caller that wants to know which it was has to look at the keyboard.
    EXPECT_EQ(linkTimedOut, kTimedOut);
    EXPECT_EQ(elapsedMs(startMs), 0u);
    EXPECT_EQ(machine.keyboard.keys.size(), 1u) << "the key is left for its reader";
}

TEST_F(Port, ReceiveByteOrKeyWaitsOneTimeOutWithoutAKey) {
    const std::uint64_t startMs = machine.clock.nowMs();
    EXPECT_EQ(receiveByteOrKey(), 0);
    EXPECT_EQ(linkTimedOut, kTimedOut);
    EXPECT_EQ(elapsedMs(startMs), static_cast<std::uint64_t>(kByteTimeoutMs));
}

TEST_F(Port, ReceiveByteOrKeyTakesAWaitingByte) {
    station().deliver("Z");
    EXPECT_EQ(receiveByteOrKey(), 'Z');
    EXPECT_EQ(linkTimedOut, 0);
}

// The counterpart of the key test above: with the same key waiting, a plain receive still sits out
// its whole time-out, and it too leaves the key in place.
TEST_F(Port, ReceiveByteIgnoresAWaitingKey) {
    machine.keyboard.type("k");
    const std::uint64_t startMs = machine.clock.nowMs();
    EXPECT_EQ(receiveByte(), 0);
    EXPECT_EQ(linkTimedOut, kTimedOut);
    EXPECT_EQ(elapsedMs(startMs), static_cast<std::uint64_t>(kByteTimeoutMs));
    EXPECT_EQ(machine.keyboard.keys.size(), 1u);
}

TEST_F(Port, SendByteAndSendBytesPutExactlyTheirBytesOnTheLine) {
    const char zero = '\0';
    sendByte(&zero);
    const char high = static_cast<char>(0xFF);
    sendByte(&high);
    const char several[] = {'A', '\0', '#', static_cast<char>(0x87), '*'};
    // The array has no terminator, so sizeof is exactly the 5 bytes to send. The count decides the
    // length, and the zero inside must not end the sending early. The call after it, with count 0,
    // must add nothing.
    sendBytes(several, sizeof several);
    sendBytes(several, 0);
    // Built from a list of characters because a string literal would stop at its first zero. The
    // seven bytes are the two single sends and then the five of the array.
    const std::string expected{'\0', '\xFF', 'A', '\0', '#', '\x87', '*'};
    EXPECT_EQ(machine.takeSent(), expected);
}

TEST_F(Port, SendBytesTakesOnlyTheCountGiven) {
    const char text[] = "ABCDEF";
    sendBytes(text, 3);
    EXPECT_EQ(machine.takeSent(), "ABC");
}

TEST_F(Port, LinkLostFollowsTheCable) {
    EXPECT_FALSE(linkLost());
    station().cut();
    EXPECT_TRUE(linkLost());
}

TEST_F(Port, AReceiveShowsTheLatestPictureBeforeItWaits) {
    machine.enterGraphics();
    // Read after entering graphics, so that a present made on the way in is not counted as the
    // receive's own.
    const int presentsBefore = machine.video.presents;
    putpixel(1, 1, 14);
    receiveByte();
    EXPECT_EQ(machine.video.presents, presentsBefore + 1);
}

// Nothing is ever delivered on the cable here, so the exception is the only way out of the wait.
// Status 0 makes the close an ordinary end of the program.
TEST_F(Port, ACloseRequestEndsAWaitForAByte) {
    machine.host.closeAsked = true;
    try {
        receiveByteWait();
        FAIL() << "the wait went on after the close request";
    } catch (const GameExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
}

}  // namespace
