// The cable between a station and the computer station it starts: one end
// of a socket pair, owned or inherited.

#include "platform/line/paired_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/line/line_common.h"
#include "tests/support/line_driving.h"
#include "tests/support/test_cases.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using platform::UniqueFd;

// Both ends are owned, so a test that stops early leaks neither, and resetting one end plays a
// peer that goes away.
struct SocketPair {
    UniqueFd one;
    UniqueFd other;
};

// The failure check is an EXPECT because an ASSERT returns without a value and cannot stand in a
// function that returns one. The numbers start at -1, so a failed call yields no stray descriptor.
SocketPair socketPair(int type = SOCK_STREAM) {
    int fds[2] = {-1, -1};
    EXPECT_EQ(socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, fds), 0);
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

Bytes everyByteValue() {
    Bytes all(256);
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would never
    // end.
    for (int value = 0; value < 256; ++value) all[value] = static_cast<std::uint8_t>(value);
    return all;
}

// The way back carries the bytes reversed, 255 down to 0, so an end that merely read its own
// output again could not pass. Zero and the control characters are in the set, which shows that
// the line neither ends at them nor translates them.
TEST(PairedLine, CarriesEveryByteBothWays) {
    SocketPair pair = socketPair();
    auto one = platform::openPairedLine(std::move(pair.one));
    auto other = platform::openPairedLine(std::move(pair.other));
    const Bytes forward = everyByteValue();
    const Bytes backward(forward.rbegin(), forward.rend());

    one->writeBytes(forward.data(), forward.size());
    EXPECT_EQ(readFromLine(*other, forward.size()), forward);
    other->writeBytes(backward.data(), backward.size());
    EXPECT_EQ(readFromLine(*one, backward.size()), backward);
    EXPECT_FALSE(one->lost());
    EXPECT_FALSE(other->lost());
}

enum class PeerEnds { Closes, StopsWriting };

struct EndingCase {
    const char* name;
    const char* lastWords;  // sent by the peer just before it ends
    PeerEnds ending;
};

class PairedLineEnding : public testing::TestWithParam<EndingCase> {};

// The other station's last bytes still arrive; after them the line is lost
// for good, and a wait on it lasts its whole time-out, as on a dead cable.
TEST_P(PairedLineEnding, DeliversWhatCameBeforeThenStaysLost) {
    SocketPair pair = socketPair();
    auto line = platform::openPairedLine(std::move(pair.one));
    const std::string words = GetParam().lastWords;
    // The words go out before the peer ends, so they already wait in the socket when the end of
    // the stream follows them.
    ASSERT_EQ(send(pair.other.get(), words.data(), words.size(), 0),
              static_cast<ssize_t>(words.size()));
    if (GetParam().ending == PeerEnds::Closes) {
        pair.other.reset();
    } else {
        // Only the writing half is shut and the descriptor stays open, so the line sees the end of
        // the stream while its peer still exists.
        ASSERT_EQ(shutdown(pair.other.get(), SHUT_WR), 0);
    }

    EXPECT_EQ(readFromLine(*line, words.size()), Bytes(words.begin(), words.end()));
    EXPECT_TRUE(becomesLost(*line));

    constexpr int kWaitMs = 150;
    // Three rounds show that the loss is lasting and that no later read clears it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::uint8_t byte = 0;
        const auto started = Clock::now();
        EXPECT_EQ(line->readByte(byte, kWaitMs, KeyWake::Ignore), LineRead::TimedOut);
        // A read at end of stream returns at once, so without a deliberate wait the caller would
        // spin. The 5 ms of slack allow for timer rounding: 145 ms or more passes.
        EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(kWaitMs - 5));
        EXPECT_TRUE(line->lost());
    }
}

const EndingCase kEndings[] = {
    {"PeerClosesInSilence", "", PeerEnds::Closes},
    {"PeerClosesAfterAFrame", "ESC#ESC#*", PeerEnds::Closes},
    {"PeerStopsWritingAfterAFrame", "READY#*", PeerEnds::StopsWriting},
};

INSTANTIATE_TEST_SUITE_P(Endings, PairedLineEnding, testing::ValuesIn(kEndings), CaseName{});

// A write towards a peer that has gone must neither raise SIGPIPE, which
// would end the station, nor go unnoticed.
TEST(PairedLine, WriteToAClosedPeerLosesTheLine) {
    SocketPair pair = socketPair();
    auto line = platform::openPairedLine(std::move(pair.one));
    // The peer is closed before the write, and nothing is read afterwards, so the write itself has
    // to notice the loss.
    pair.other.reset();
    const Bytes frame{'R', 'E', 'A', 'D', 'Y', '#'};
    line->writeBytes(frame.data(), frame.size());
    EXPECT_TRUE(line->lost());
}

// What a refused descriptor stands for, made fresh for each case.
enum class Descriptor { Pipe, RegularFile, NullDevice, DatagramSocket, NotOpen };

struct RefusedCase {
    const char* name;
    Descriptor descriptor;
    const char* fault;  // how the message begins
};

// Returns the descriptor to be refused. For a pipe or a socket pair the second end goes to
// keepAlive, so the refusal cannot come from a peer that has already closed.
UniqueFd make(Descriptor descriptor, UniqueFd& keepAlive) {
    switch (descriptor) {
        case Descriptor::Pipe: {
            int fds[2] = {-1, -1};
            EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
            keepAlive.reset(fds[1]);
            return UniqueFd(fds[0]);
        }
        case Descriptor::RegularFile: {
            std::FILE* file = std::tmpfile();
            EXPECT_NE(file, nullptr);
            // The duplicate outlives the fclose below, which closes the stream's own descriptor.
            // Returning the stream's number instead would hand out a closed one.
            UniqueFd fd(fcntl(fileno(file), F_DUPFD_CLOEXEC, 0));
            std::fclose(file);
            return fd;
        }
        case Descriptor::NullDevice:
            return UniqueFd(open("/dev/null", O_RDWR | O_CLOEXEC));
        case Descriptor::DatagramSocket: {
            SocketPair pair = socketPair(SOCK_DGRAM);
            keepAlive = std::move(pair.other);
            return std::move(pair.one);
        }
        case Descriptor::NotOpen:
            break;
    }
    // A number that was open a moment ago and is no longer.
    const int closed = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(closed);
    // This owner holds a number that is already closed, so the caller has to release it before it
    // is destroyed.
    return UniqueFd(closed);
}

class InheritedLineRefusal : public testing::TestWithParam<RefusedCase> {};

TEST_P(InheritedLineRefusal, NamesTheCauseAndLeavesTheDescriptorOpen) {
    UniqueFd keepAlive;
    UniqueFd fd = make(GetParam().descriptor, keepAlive);
    const int number = fd.get();
    // A number not open is not ours to close later.
    if (GetParam().descriptor == Descriptor::NotOpen) fd.release();
    // Taken before the call, so one comparison at the end serves both kinds of case: an open
    // descriptor must still be open, and the closed number must not have become open.
    const bool wasOpen = fcntl(number, F_GETFD) != -1;
    std::string error;
    EXPECT_EQ(platform::openInheritedLine(number, error), nullptr);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(error.rfind(GetParam().fault, 0), 0u) << error;
    EXPECT_EQ(fcntl(number, F_GETFD) != -1, wasOpen);
}

constexpr const char* kNotAStreamSocket = "not a stream socket";
const RefusedCase kRefused[] = {
    {"Pipe", Descriptor::Pipe, kNotAStreamSocket},
    {"RegularFile", Descriptor::RegularFile, kNotAStreamSocket},
    {"Device", Descriptor::NullDevice, kNotAStreamSocket},
    {"DatagramSocket", Descriptor::DatagramSocket, kNotAStreamSocket},
    {"NotOpen", Descriptor::NotOpen, "no such descriptor: Bad file descriptor"},
};

INSTANTIATE_TEST_SUITE_P(Descriptors, InheritedLineRefusal, testing::ValuesIn(kRefused),
                         CaseName{});

TEST(InheritedLine, TakesAStreamSocketAndKeepsItFromLaterPrograms) {
    int fds[2] = {-1, -1};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);  // inheritable, as a child gets it
    // Only the far end gets an owner here. The test does not close fds[0] itself once it has been
    // handed over.
    UniqueFd other(fds[1]);
    std::string error;
    auto line = platform::openInheritedLine(fds[0], error);
    ASSERT_NE(line, nullptr) << error;
    // The pair was made without the close-on-exec flag, so finding it set shows that the call
    // added it.
    EXPECT_EQ(fcntl(fds[0], F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);

    const Bytes frame{'R', 'E', 'A', 'D', 'Y', '#', '*'};
    line->writeBytes(frame.data(), frame.size());
    Bytes heard(frame.size());
    // A stream may hand over a frame in pieces; MSG_WAITALL makes the call wait for all seven
    // bytes.
    ASSERT_EQ(recv(other.get(), heard.data(), heard.size(), MSG_WAITALL),
              static_cast<ssize_t>(heard.size()));
    EXPECT_EQ(heard, frame);
    ASSERT_EQ(send(other.get(), frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
    EXPECT_EQ(readFromLine(*line, frame.size()), frame);
}

}  // namespace
