// Frames on the cable: what goes out, what lands in rxBuffer, and the
// acknowledgement exchange; first on the in-memory cable and the fake
// clock, then over a pty pair and a loopback TCP connection.

#include "link/framing.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/port.h"
#include "platform/event_wait.h"
#include "platform/line/tcp_line.h"
#include "platform/line/tty_line.h"
#include "testing/fakes.h"
#include "tests/support/paced_line.h"
#include "tests/support/test_cases.h"

namespace {

// What rxBuffer holds before a receive, so that a test sees every byte
// that the receive wrote and every byte that it left alone.
constexpr char kUntouched = 'U';

// The exact line that a refused count must leave on the fake host's stdout. It is compared whole,
// so the wording is part of what the tests pin down.
const std::string kOverflowText = "O Buffer nao tem espaco disponivel.";

// The empty check has to come first, because back() on an empty string is undefined.
bool endsWith(const std::string& written, char mark) {
    return !written.empty() && written.back() == mark;
}

// Builds the frame as the text twice, a '#' after each copy, then '$' in place of the plain
// frame's '*': "END" gives "END#END#$".
std::string acknowledgedFrame(const std::string& text) {
    return text + "#" + text + "#$";
}

// Fixture on the in-memory cable and the fake clock. rxBuffer and the wait guard are globals that
// outlive a test, so the constructor resets the first and the destructor the second.
class Framing : public ::testing::Test {
  protected:
    Framing() { markBufferUntouched(); }
    // Runs even when a test leaves early through a failed ASSERT or an exception, so a guard set
    // by one test cannot fire in the next.
    ~Framing() override { setWaitGuard(nullptr); }

    MemoryCableEnd& station() { return machine.cable.endA(); }
    static void markBufferUntouched() {
        std::fill(std::begin(rxBuffer), std::end(rxBuffer), kUntouched);
    }
    // Fake-clock time since the fixture was built or restartClock was last called. Nothing real
    // passes, so the tests can compare it for equality.
    std::uint64_t elapsedMs() { return machine.clock.nowMs() - startMs_; }
    void restartClock() { startMs_ = machine.clock.nowMs(); }
    // Copies the whole array by its size and does not stop at a zero, so the bytes after the
    // content can be compared too.
    std::string buffer() const { return std::string(rxBuffer, sizeof rxBuffer); }
    // The time that this many silent reads take, each one waiting kByteTimeoutMs in full.
    static std::uint64_t timeOutsMs(int count) {
        return static_cast<std::uint64_t>(count) * kByteTimeoutMs;
    }

    // The other station answers every acknowledged frame with '&'.
    void peerAcknowledges() {
        // Only the last byte written is looked at, so a frame that ends in '*' or '#' gets no
        // answer. The '&' is put on the line while the frame is still being sent, so it is waiting
        // when the sender starts to listen.
        machine.peer().onReceive = [this](MemoryCableEnd&, const std::string& written) {
            if (endsWith(written, kAcknowledgedEnd)) station().deliver("&");
        };
    }

    // rxBuffer holds `content`, then its zero, then untouched bytes.
    void expectBufferHolds(const std::string& content) {
        // The content must leave room for its zero. A failed ASSERT leaves only this helper; the
        // calling test goes on.
        ASSERT_LT(content.size(), sizeof rxBuffer);
        // Adding '\0' as a char makes the zero count in the string's length, and the resize then
        // pads with the marker. For "AB" the buffer must be 'A', 'B', zero, then 'U' up to its
        // end; a stray write beyond the zero shows up as a difference.
        std::string expected = content + '\0';
        expected.resize(sizeof rxBuffer, kUntouched);
        EXPECT_EQ(buffer(), expected);
    }

    FakeMachine machine;

  private:
    // Members are initialised in the order they are declared, so this must stay below machine,
    // whose clock it reads.
    std::uint64_t startMs_ = machine.clock.nowMs();
};

// ---- what goes out ------------------------------------------------------

enum class Sender { Twice, Plain, AcknowledgedOnce, Acknowledged };

// One call of a sending function and the exact bytes it must put on the cable, including the
// marks.
struct SendCase {
    const char* name;
    Sender sender;
    const char* text;
    const char* onTheLine;
};

// An empty text still sends both its '#' marks: "##" alone, "##*" as a plain frame and "##$" as an
// acknowledged one.
const SendCase kSendCases[] = {
    {"ReadyAsPlainFrame", Sender::Plain, "READY", "READY#READY#*"},
    {"EmptyPlainFrame", Sender::Plain, "", "##*"},
    {"EndAsAcknowledgedFrame", Sender::Acknowledged, "END", "END#END#$"},
    {"EmptyAcknowledgedFrame", Sender::Acknowledged, "", "##$"},
    {"AcknowledgedFrameSentOnce", Sender::AcknowledgedOnce, "PEEKA0", "PEEKA0#PEEKA0#$"},
    {"TwiceWithoutEndMark", Sender::Twice, "AB", "AB#AB#"},
    {"TwiceOfEmptyText", Sender::Twice, "", "##"},
};

class FramingSend : public Framing, public ::testing::WithParamInterface<SendCase> {};

TEST_P(FramingSend, PutsExactlyTheFrameOnTheLine) {
    // Must be set before the send: sendAcknowledged repeats its frame until an '&' comes, so
    // without an answer it would not return. The plain cases never end in '$' and are not
    // affected.
    peerAcknowledges();
    const SendCase& sent = GetParam();
    switch (sent.sender) {
        case Sender::Twice:
            sendTwice(sent.text);
            break;
        case Sender::Plain:
            sendMessage(sent.text);
            break;
        case Sender::AcknowledgedOnce:
            sendMessageAcknowledgedFrame(sent.text);
            break;
        case Sender::Acknowledged:
            sendAcknowledged(sent.text);
            break;
    }
    EXPECT_EQ(machine.takeSent(), sent.onTheLine);
    // sendMessageAcknowledgedFrame sends the '$' but does not wait, so the peer's '&' is still
    // there to be counted. For sendTwice and sendMessage no '&' was delivered, and
    // sendAcknowledged has consumed its own.
    EXPECT_EQ(station().waiting(), sent.sender == Sender::AcknowledgedOnce ? 1u : 0u)
        << "only sendAcknowledged reads the '&'";
    EXPECT_EQ(elapsedMs(), 0u) << "an '&' that is already there ends the wait at once";
}

INSTANTIATE_TEST_SUITE_P(Frames, FramingSend, ::testing::ValuesIn(kSendCases), CaseName{});

TEST_F(Framing, ALongTextGoesOutWholeAndInOrder) {
    std::string text;
    // The repeating alphabet makes a lost, doubled or swapped byte visible. The frame comes to 700
    // + 1 + 700 + 1 + 1 = 1403 bytes, far more than one receive can take, so no such limit may
    // apply to sending.
    for (int i = 0; i < 700; ++i) text += static_cast<char>('a' + i % 26);
    sendMessage(text.c_str());
    EXPECT_EQ(machine.takeSent(), plainFrame(text));
}

TEST_F(Framing, SendAcknowledgedThrowsAwayWhatComesBeforeTheAcknowledgement) {
    machine.peer().onReceive = [this](MemoryCableEnd&, const std::string& written) {
        // The six bytes before the '&' are ones that mean something elsewhere, among them both end
        // marks. The wait must skip them all without ending or sending the frame again.
        if (endsWith(written, kAcknowledgedEnd)) station().deliver("TIRO*$&");
    };
    sendAcknowledged("END");
    EXPECT_EQ(machine.takeSent(), "END#END#$");
    EXPECT_EQ(station().waiting(), 0u);
    EXPECT_EQ(elapsedMs(), 0u);
}

// The other station answers the n-th acknowledged frame with answers[n]
// (with "&" once the list runs out) and notes when each frame came.
struct ResendCase {
    const char* name;
    // An empty answer is silence, since nothing is delivered for that frame.
    std::vector<std::string> answers;
    int frames;                // frames the station sends in all
    // Measured between the first and second frame only; it is not looked at when one frame was
    // enough.
    int timeOutsBeforeResend;  // time-outs of the failed wait, when there is one
    std::size_t leftOnLine;    // bytes still waiting after sendAcknowledged
};

// One wait makes 255 reads, and a read that finds a byte costs no time. Silence therefore takes
// 255 time-outs, while "xyz" uses up three reads and leaves 252. With 254 other bytes the '&'
// comes at read 255 and still counts.
const ResendCase kResendCases[] = {
    {"AnsweredAtOnce", {"&"}, 1, 0, 0},
    {"SilenceForTheWholeWait", {""}, 2, 255, 0},
    {"OtherBytesThenSilence", {"xyz"}, 2, 252, 0},
    {"AcknowledgementAtTheLastRead", {std::string(254, 'x') + "&"}, 1, 0, 0},
    // The 256th byte is not read by the first wait; it answers the resend.
    {"AcknowledgementOneReadTooLate", {std::string(255, 'x') + "&", ""}, 2, 0, 0},
    {"AcknowledgementAfterTheResend", {"", "", "&"}, 3, 255, 0},
    {"BytesAfterTheAcknowledgementStay", {"&KEPT"}, 1, 0, 4},
};

class FramingResend : public Framing, public ::testing::WithParamInterface<ResendCase> {};

TEST_P(FramingResend, SendsTheWholeFrameAgainUntilAnAcknowledgementComes) {
    const ResendCase& resend = GetParam();
    std::vector<std::uint64_t> frameTimesMs;
    // The handler holds references to locals of this test, so nothing may be sent to the peer
    // after the body returns.
    machine.peer().onReceive = [&](MemoryCableEnd&, const std::string& written) {
        if (!endsWith(written, kAcknowledgedEnd)) return;
        // Taken before the push, so that the first frame gets answers[0].
        const std::size_t index = frameTimesMs.size();
        frameTimesMs.push_back(machine.clock.nowMs());
        // Bounds a resend loop that would otherwise never end: the eleventh frame throws out of
        // sendAcknowledged and fails the test.
        if (index >= 10) throw std::runtime_error("the station never stops resending");
        // Answering '&' past the end of the list lets a case name only the answers that matter;
        // {""} means silence once and then an acknowledgement.
        station().deliver(index < resend.answers.size() ? resend.answers[index] : "&");
    };

    sendAcknowledged("COMP");

    std::string expected;
    for (int i = 0; i < resend.frames; ++i) expected += acknowledgedFrame("COMP");
    EXPECT_EQ(machine.takeSent(), expected);
    // Has to be an ASSERT, as the lines below index the second entry.
    ASSERT_EQ(frameTimesMs.size(), static_cast<std::size_t>(resend.frames));
    if (resend.frames > 1) {
        EXPECT_EQ(frameTimesMs[1] - frameTimesMs[0], timeOutsMs(resend.timeOutsBeforeResend));
    }
    EXPECT_EQ(station().waiting(), resend.leftOnLine);
}

INSTANTIATE_TEST_SUITE_P(Answers, FramingResend, ::testing::ValuesIn(kResendCases), CaseName{});

// The guards here are plain functions that capture nothing, so their count lives outside the
// fixture. Each test that uses it sets it to zero first.
int guardCalls = 0;
// Also the way out should the wait never end.
void countGuardCall() {
    // The limit lies well above the 256 calls that the test expects, and stops an endless wait
    // after some seven unanswered frames.
    if (++guardCalls > 2000) throw GameExit{1};
}
// Throws on the tenth call exactly, which lets the test work out how many reads came before it.
void leaveAfterTenGuardCalls() {
    if (++guardCalls == 10) throw GameExit{0};
}

TEST_F(Framing, TheWaitGuardRunsAtEveryReadOfTheAcknowledgementWait) {
    guardCalls = 0;
    setWaitGuard(countGuardCall);
    int frames = 0;
    machine.peer().onReceive = [&](MemoryCableEnd&, const std::string& written) {
        // Leaves the first frame unanswered and answers the second, so the guard is counted over
        // one complete wait and the start of another.
        if (endsWith(written, kAcknowledgedEnd) && ++frames == 2) station().deliver("&");
    };
    sendAcknowledged("END");
    EXPECT_EQ(frames, 2);
    // 255 silent reads after the first frame, then the single read that finds the '&' after the
    // second.
    EXPECT_EQ(guardCalls, 255 + 1);
}

TEST_F(Framing, TheWaitGuardIsAWayOutOfAnUnansweredFrame) {
    guardCalls = 0;
    setWaitGuard(leaveAfterTenGuardCalls);
    EXPECT_THROW(sendAcknowledged("END"), GameExit);
    EXPECT_EQ(guardCalls, 10);
    EXPECT_EQ(machine.takeSent(), "END#END#$");
    // The guard runs before its read, so the tenth call throws with only nine reads timed out.
    // That is also too early for a resend, which is why the frame appears once.
    EXPECT_EQ(elapsedMs(), timeOutsMs(9));
}

TEST_F(Framing, NoGuardAfterItIsTakenAway) {
    guardCalls = 0;
    setWaitGuard(countGuardCall);
    setWaitGuard(nullptr);
    // With the guard gone nothing could break off the wait, so the peer has to answer.
    peerAcknowledges();
    sendAcknowledged("END");
    // Called directly as well, to show that it does nothing when no guard is set.
    guardWait();
    EXPECT_EQ(guardCalls, 0);
}

// ---- what comes in ------------------------------------------------------

// How a receive ended, as linkTimedOut tells it.
enum class Ending { Received, TimedOut, NothingRead };

// One receive: the bytes already on the line, the count passed in, and the state that must be left
// behind. leftOnLine proves that the receive read no further than it should.
struct ReceiveCase {
    const char* name;
    std::string arriving;
    // The most bytes that may be stored. Reaching it ends the receive as Received, even though no
    // end mark was seen.
    std::uint16_t count;
    std::string content;  // rxBuffer up to its zero
    Ending ending;
    std::size_t leftOnLine;
    bool acknowledged;  // an '&' goes back 500 ms after the '$'
};

// The end mark is read but not stored. With "ABC*", a count of 3 leaves the '*' on the line, while
// a count of 4 reads it and leaves nothing. Of 300 bytes, 255 are stored and 45 stay. The case
// with a zero byte gives its lengths explicitly, because a string built from the literal alone
// would stop at that zero.
const ReceiveCase kReceiveCases[] = {
    {"WholePlainFrame", "ABCD#ABCD#*", 255, "ABCD#ABCD#", Ending::Received, 0, false},
    {"FrameCaughtFromItsMiddle", "CD#ABCD#*", 255, "CD#ABCD#", Ending::Received, 0, false},
    {"OnlyTheEndMark", "*", 255, "", Ending::Received, 0, false},
    {"NextFrameStaysOnTheLine", "A#A#*B#B#*", 255, "A#A#", Ending::Received, 5, false},
    {"CutByATimeOut", "ABC#AB", 255, "ABC#AB", Ending::TimedOut, 0, false},
    {"SilentLine", "", 255, "", Ending::TimedOut, 0, false},
    {"ZeroByteInsideIsStored", std::string("AB\0CD#*", 7), 255, std::string("AB\0CD#", 6),
     Ending::Received, 0, false},
    {"CountZeroReadsNothing", "ABC*", 0, "", Ending::NothingRead, 4, false},
    {"CountSmallerThanTheFrame", "ABCDEF*", 3, "ABC", Ending::Received, 4, false},
    {"CountEndsJustBeforeTheEndMark", "ABC*", 3, "ABC", Ending::Received, 1, false},
    {"CountOneMoreThanTheContent", "ABC*", 4, "ABC", Ending::Received, 0, false},
    {"ThreeHundredBytesWithCount255", std::string(299, 'x') + "*", 255, std::string(255, 'x'),
     Ending::Received, 45, false},
    {"AcknowledgedFrame", "END#END#$", 255, "END#END#", Ending::Received, 0, true},
    {"AcknowledgedFrameFromItsMiddle", "D#END#$", 255, "D#END#", Ending::Received, 0, true},
    {"EndMarkStopsBeforeTheRest", "AB$CD*", 255, "AB", Ending::Received, 3, true},
    {"OnlyTheAcknowledgedEndMark", "$", 255, "", Ending::Received, 0, true},
};

class FramingReceive : public Framing, public ::testing::WithParamInterface<ReceiveCase> {};

TEST_P(FramingReceive, LeavesWhatArrivedInRxBuffer) {
    const ReceiveCase& received = GetParam();
    // Notes when each answer goes out, so the delay can be checked at the moment of sending as
    // well as at the return.
    std::vector<std::uint64_t> answerTimesMs;
    machine.peer().onReceive = [&](MemoryCableEnd&, const std::string&) {
        answerTimesMs.push_back(machine.clock.nowMs());
    };
    station().deliver(received.arriving);
    // The opposite of what the receive must leave, unless it leaves it alone.
    linkTimedOut = received.ending == Ending::TimedOut ? 0 : kTimedOut;
    restartClock();
    const std::uint64_t startMs = machine.clock.nowMs();

    receiveMessage(received.count);

    expectBufferHolds(received.content);
    // Received must clear the flag and TimedOut must set it. NothingRead starts out with kTimedOut
    // and must still have it, as a count of zero leaves the flag alone.
    EXPECT_EQ(linkTimedOut, received.ending == Ending::Received ? 0 : kTimedOut);
    EXPECT_EQ(station().waiting(), received.leftOnLine);
    // A count within the capacity must not print the overflow text.
    EXPECT_TRUE(machine.host.stdoutLines.empty());
    if (received.acknowledged) {
        EXPECT_EQ(machine.takeSent(), "&");
        ASSERT_EQ(answerTimesMs.size(), 1u);
        EXPECT_EQ(answerTimesMs[0] - startMs, static_cast<std::uint64_t>(kAcknowledgementDelayMs))
            << "the '&' goes out after the delay";
        // Equal to the time of the answer, so the receive returns as soon as the '&' is out and
        // does not wait again.
        EXPECT_EQ(elapsedMs(), static_cast<std::uint64_t>(kAcknowledgementDelayMs));
    } else {
        EXPECT_EQ(machine.takeSent(), "") << "only a '$' is answered";
        // Silence before a first byte ends the wait after one time-out; a
        // frame once begun is given the longer gap before it counts as cut.
        const std::uint64_t silenceMs = std::string(received.content).empty()
                                            ? timeOutsMs(1)
                                            : static_cast<std::uint64_t>(kFrameGapTimeoutMs);
        // Where the receive ended by a mark or by its count, or read nothing at all, no time may
        // pass: the bytes were on the line beforehand.
        EXPECT_EQ(elapsedMs(), received.ending == Ending::TimedOut ? silenceMs : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Arrivals, FramingReceive, ::testing::ValuesIn(kReceiveCases), CaseName{});

class FramingCountTooLarge : public Framing, public ::testing::WithParamInterface<int> {};

TEST_P(FramingCountTooLarge, SaysSoAndTouchesNeitherLineNorBuffer) {
    station().deliver("ABCD#ABCD#*");
    // A receive that completed would clear this, so finding it unchanged shows that the call was
    // refused before it began.
    linkTimedOut = kTimedOut;
    const std::string before = buffer();

    receiveMessage(static_cast<std::uint16_t>(GetParam()));

    EXPECT_EQ(machine.host.stdoutLines, std::vector<std::string>{kOverflowText});
    EXPECT_EQ(buffer(), before);
    // All of "ABCD#ABCD#*" is still there: two times four letters, two '#' and the '*'.
    EXPECT_EQ(station().waiting(), 11u);
    EXPECT_EQ(linkTimedOut, kTimedOut);
    EXPECT_EQ(elapsedMs(), 0u);
    EXPECT_EQ(machine.takeSent(), "");
}

// 256 is the first count refused, since 255 bytes and their zero are the most a receive stores;
// 65535 is the largest value the parameter's type can hold.
INSTANTIATE_TEST_SUITE_P(Counts, FramingCountTooLarge, ::testing::Values(256, 300, 65535));

TEST_F(Framing, NothingIsWrittenPastTheBufferWhateverArrives) {
    // No end mark anywhere: only the count stops a receive.
    std::string arriving;
    // Seven letters do not divide evenly into pieces of 255, so each piece starts at another
    // letter and a lost or repeated byte shifts the pattern. There is no zero among them, so
    // strlen gives the true length.
    for (int i = 0; i < 1000; ++i) arriving += static_cast<char>('A' + i % 7);
    station().deliver(arriving);
    std::string gathered;
    // The 1000 bytes take four receives: 255, 255, 255 and 235. The limit of ten only keeps a
    // receive that makes no progress from looping forever.
    for (int receive = 0; receive < 10 && station().waiting() > 0; ++receive) {
        receiveMessage(kReceiveCapacity);
        // Checked before strlen, which relies on finding a zero within the buffer. It also holds
        // for the short last piece: that one puts its zero at 235, and the zero at 255 remains
        // from the piece before.
        ASSERT_EQ(rxBuffer[255], '\0');
        const std::size_t length = std::strlen(rxBuffer);
        EXPECT_LE(length, 255u);
        gathered += std::string(rxBuffer, length);
    }
    EXPECT_EQ(gathered, arriving) << "every byte is read by one receive or the next";
    EXPECT_EQ(station().waiting(), 0u);
}

TEST_F(Framing, AFrameLongerThanTheBufferIsReadInPiecesThatStayInside) {
    const std::string text(200, 'L');
    station().deliver(plainFrame(text));  // 403 bytes
    receiveMessage(kReceiveCapacity);
    // The first piece is the 200 letters, the '#' and 54 letters of the second copy.
    expectBufferHolds((text + "#" + text).substr(0, 255));
    // The first piece has overwritten the markers; without new ones the second check would find
    // old letters behind its zero.
    markBufferUntouched();
    receiveMessage(kReceiveCapacity);
    // The remaining 146 letters and the '#' make 147 bytes. The '*' ends this receive without
    // being stored.
    expectBufferHolds((text + "#" + text + "#").substr(255));
    EXPECT_EQ(station().waiting(), 0u);
}

struct AfterCase {
    const char* name;
    // Handed to the call and not put on the line, as it was read by an earlier wait.
    char first;
    std::string arriving;
    std::string content;
    bool timedOut;
    std::size_t leftOnLine;
    bool acknowledged;
};

// The first byte is treated like one just read: an end mark ends the frame at once, and any other
// byte takes a place in the buffer. With 'x' first, only 254 of the 400 waiting bytes fit, so 146
// stay.
const AfterCase kAfterCases[] = {
    {"ContinuesAFrame", 'A', "BCD#ABCD#*", "ABCD#ABCD#", false, 0, false},
    {"FirstByteIsThePlainEndMark", '*', "XY", "", false, 2, false},
    {"FirstByteAsksForAcknowledgement", '$', "", "", false, 0, true},
    {"ContinuesAnAcknowledgedFrame", 'E', "ND#END#$", "END#END#", false, 0, true},
    {"SilenceAfterTheFirstByte", 'Q', "", "Q", true, 0, false},
    {"FillsTheBufferAndNoMore", 'x', std::string(400, 'x'), std::string(255, 'x'), false, 146,
     false},
};

class FramingReceiveAfter : public Framing, public ::testing::WithParamInterface<AfterCase> {};

TEST_P(FramingReceiveAfter, ReadsTheRestOfAFrameWhoseFirstByteCameAlready) {
    const AfterCase& received = GetParam();
    station().deliver(received.arriving);
    linkTimedOut = kTimedOut;  // left over from the wait that found the first byte
    restartClock();

    receiveMessageAfter(received.first);

    expectBufferHolds(received.content);
    EXPECT_EQ(linkTimedOut, received.timedOut ? kTimedOut : 0);
    EXPECT_EQ(station().waiting(), received.leftOnLine);
    EXPECT_EQ(machine.takeSent(), received.acknowledged ? "&" : "");
    // Silence here costs the longer gap and not the byte time-out, because the first byte means
    // that a frame has already begun.
    EXPECT_EQ(elapsedMs(), received.acknowledged ? kAcknowledgementDelayMs
                           : received.timedOut   ? static_cast<std::uint64_t>(kFrameGapTimeoutMs)
                                                 : 0u);
}

INSTANTIATE_TEST_SUITE_P(FirstBytes, FramingReceiveAfter, ::testing::ValuesIn(kAfterCases),
                         CaseName{});

TEST_F(Framing, AWaitingKeyEndsTheWaitForTheFirstByteAtOnce) {
    machine.keyboard.type("d");
    receiveMessage(kReceiveCapacity);
    expectBufferHolds("");
    // Giving up the wait for a key looks to the caller like a silent line: empty buffer and
    // kTimedOut, though no time has passed.
    EXPECT_EQ(linkTimedOut, kTimedOut);
    EXPECT_EQ(elapsedMs(), 0u);
    EXPECT_EQ(machine.keyboard.keys.size(), 1u) << "the key stays for its reader";
}

TEST_F(Framing, AKeyArrivingInTheMiddleOfAFrameDoesNotCutIt) {
    const std::string frame = plainFrame("TIROD1");
    // The frame is 15 bytes long, so the positions are 0, 5 and 13: its start, its middle and the
    // last '#' before the '*'. The zero and the five are written as size_t because the list needs
    // one common type.
    for (std::size_t keyAt : {std::size_t{0}, std::size_t{5}, frame.size() - 2}) {
        markBufferUntouched();
        // The key of the round before was never read, so it must go or the count below would be
        // two.
        machine.keyboard.keys.clear();
        PacedLine line(machine, frame, 3, keyAt);
        surfaces().line = &line;
        receiveMessage(kReceiveCapacity);
        expectBufferHolds("TIROD1#TIROD1#");
        EXPECT_EQ(linkTimedOut, 0) << "key at byte " << keyAt;
        EXPECT_EQ(machine.keyboard.keys.size(), 1u);
        // The surface only points at the line, and this one is destroyed at the end of each round;
        // the pointer must be put back before that.
        surfaces().line = &station();
    }
}

TEST_F(Framing, ATrickleIsCutOnceTheFrameHasTakenItsTimeLimit) {
    // Each byte comes within the gap a frame may pause, but no key is read
    // while a frame is: it must not take the 51 s of 255 such gaps.
    PacedLine line(machine, std::string(100, 'x'), 150, std::string::npos);
    surfaces().line = &line;
    restartClock();
    receiveMessage(kReceiveCapacity, 250);
    expectBufferHolds("xxx");
    EXPECT_EQ(linkTimedOut, kTimedOut) << "the frame counts as cut";
    // The limit starts at the first byte, which came after 150 ms, and not at the call. Only three
    // bytes made it in by then, and they are kept.
    EXPECT_EQ(elapsedMs(), 150u + kFrameTimeLimitMs) << "from its first byte on";
    surfaces().line = &station();
}

// ---- real ends ----------------------------------------------------------

// Time as the platform keeps it, for the waits that the framing makes.
class MonotonicClock final : public ClockSurface {
  public:
    std::uint64_t nowMs() override { return platform::monotonicMs(); }
    // Works towards a fixed deadline, so a wait that returns early is simply continued for the
    // time that remains. The loop condition keeps deadline - now above zero, which matters because
    // the subtraction is unsigned.
    void sleepMs(int delayMs) override {
        const std::uint64_t deadline =
            platform::monotonicMs() + static_cast<std::uint64_t>(delayMs);
        for (std::uint64_t now = platform::monotonicMs(); now < deadline;
             now = platform::monotonicMs()) {
            platform::waitFor(-1, 0, KeyWake::Ignore, static_cast<int>(deadline - now));
        }
    }
};

// Anything on a real line must end within this, even when it fails.
constexpr auto kBound = std::chrono::seconds(5);
using SteadyClock = std::chrono::steady_clock;

// False on a time-out and on an error alike. poll also reports a hang-up that nobody asked for, so
// true means that the next call will not block, not that there are bytes. A waitMs of 0 only asks.
bool waitReady(int fd, short events, int waitMs) {
    pollfd ready{fd, events, 0};
    return poll(&ready, 1, waitMs) == 1;
}

enum class LineKind { Pty, Tcp };

// GoogleTest finds this by argument lookup and uses it to show the parameter in its messages, so
// it must stay in the namespace of LineKind.
void PrintTo(LineKind kind, std::ostream* out) {
    *out << (kind == LineKind::Pty ? "Pty" : "Tcp");
}

// The station's end is a real backend; the test holds the other end as a
// plain descriptor, the way the other station (or a relay) would.
class FramingRealLine : public ::testing::TestWithParam<LineKind> {
  protected:
    void SetUp() override {
        if (GetParam() == LineKind::Pty) {
            openPty();
        } else {
            openTcp();
        }
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs and closes
        // whatever had been opened.
        ASSERT_TRUE(line) << error;
        ASSERT_GE(otherEnd, 0) << error;
        // Both ends are served by the same thread, so a blocking read or write here would stop the
        // station as well. The drain and write helpers depend on this flag.
        fcntl(otherEnd, F_SETFL, fcntl(otherEnd, F_GETFL) | O_NONBLOCK);
        surfaces().clock = &clock;
        surfaces().line = line.get();
        std::fill(std::begin(rxBuffer), std::end(rxBuffer), kUntouched);
    }

    void TearDown() override {
        setWaitGuard(nullptr);
        // The surface is cleared before the line is destroyed, so that it never points at a dead
        // object.
        surfaces().line = nullptr;
        line.reset();
        for (int fd : {otherEnd, spareFd}) {
            // A descriptor is still -1 when opening stopped before reaching it.
            if (fd >= 0) close(fd);
        }
    }

    void openPty() {
        std::array<char, 128> name{};
        // spareFd is the test's own slave: it keeps the pty alive and raw.
        if (openpty(&otherEnd, &spareFd, name.data(), nullptr, nullptr) != 0) {
            error = "openpty failed";
            return;
        }
        termios raw{};
        tcgetattr(spareFd, &raw);
        // Raw mode turns off echo, line editing and the translation of control bytes. Without it
        // the terminal would hold back bytes until a newline and send some of them back.
        cfmakeraw(&raw);
        tcsetattr(spareFd, TCSANOW, &raw);
        line = platform::openTtyLine(name.data(), error);
    }

    void openTcp() {
        // spareFd listens on a port the kernel picked; the station connects.
        spareFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port in address is zero, which asks the kernel for a free one; getsockname then
        // writes the chosen port into the same structure.
        if (bind(spareFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(spareFd, 1) != 0 ||
            getsockname(spareFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            error = "no loopback listener";
            return;
        }
        const int port = ntohs(address.sin_port);
        line = platform::openTcpLine({platform::TcpRole::Connect, "127.0.0.1", port}, error);
        if (!line) return;
        const auto giveUp = SteadyClock::now() + kBound;
        std::uint8_t byte = 0;
        while (!waitReady(spareFd, POLLIN, 0) && SteadyClock::now() < giveUp) {
            // Reading gives the station's backend the chance to get its connection made. The byte
            // is not used, since nobody has accepted yet and nothing can have been sent.
            line->readByte(byte, kByteTimeoutMs, KeyWake::Ignore);
        }
        otherEnd = accept(spareFd, nullptr, nullptr);
        if (otherEnd < 0) error = "the station did not connect";
    }

  public:
    // A write may take only part of the bytes, so it goes on from what was sent and waits briefly
    // when there is no room. Public, like drainOtherEnd, because a free function used as wait
    // guard calls it.
    void writeOtherEnd(const std::string& bytes) {
        std::size_t sent = 0;
        const auto giveUp = SteadyClock::now() + kBound;
        while (sent < bytes.size() && SteadyClock::now() < giveUp) {
            ssize_t wrote = write(otherEnd, bytes.data() + sent, bytes.size() - sent);
            if (wrote > 0) {
                sent += static_cast<std::size_t>(wrote);
            } else {
                waitReady(otherEnd, POLLOUT, 10);
            }
        }
        ASSERT_EQ(sent, bytes.size());
    }

    // What the other end can read right now.
    std::string drainOtherEnd() {
        std::string got;
        char chunk[512];
        for (;;) {
            ssize_t count = read(otherEnd, chunk, sizeof chunk);
            if (count <= 0) return got;
            got.append(chunk, static_cast<std::size_t>(count));
        }
    }

  protected:
    // Everything the station sent up to its '!' sentinel, within the bound.
    std::string readOtherEndUpToSentinel() {
        std::string got;
        const auto giveUp = SteadyClock::now() + kBound;
        // Waiting for a known last byte makes it possible to show that nothing else was sent,
        // without guessing how long to listen.
        while (got.find('!') == std::string::npos && SteadyClock::now() < giveUp) {
            waitReady(otherEnd, POLLIN, 10);
            got += drainOtherEnd();
        }
        EXPECT_NE(got.find('!'), std::string::npos) << "sentinel never came: " << got;
        // If the sentinel never came, find gives npos and the whole text is returned, so the
        // caller's comparison still shows what did arrive.
        return got.substr(0, got.find('!'));
    }

    // '!' occurs in none of the texts sent by these tests, so it cannot be mistaken for part of a
    // frame.
    void sendSentinel() {
        const char sentinel = '!';
        sendByte(&sentinel);
    }

    // The receive that catches the frame's first byte; the ones before it
    // find the line still silent.
    void receiveFirstFrame() {
        const auto giveUp = SteadyClock::now() + kBound;
        do {
            // Goes round again only when the buffer is empty and the wait timed out. A frame that
            // is nothing but its end mark also leaves an empty buffer, but it clears linkTimedOut
            // and so ends the loop.
            receiveMessage(kReceiveCapacity);
        } while (rxBuffer[0] == '\0' && linkTimedOut != 0 && SteadyClock::now() < giveUp);
    }

    std::string bufferText() const { return std::string(rxBuffer, std::strlen(rxBuffer)); }

    FakeMachine machine;
    MonotonicClock clock;
    std::unique_ptr<LineSurface> line;
    int otherEnd = -1;
    int spareFd = -1;
    std::string error;
};

TEST_P(FramingRealLine, PlainFramesArriveExactly) {
    sendMessage("READY");
    sendMessage("");
    sendSentinel();
    // The two frames follow each other without a gap; the empty text adds just "##*".
    EXPECT_EQ(readOtherEndUpToSentinel(), "READY#READY#*##*");
}

// The other end, answering from inside the acknowledgement wait: it reads
// what has come and sends '&' once a '$' is among it.
FramingRealLine* answeringTest = nullptr;
std::string heardByOtherEnd;
int answerGuardCalls = 0;

void answerFromTheOtherEnd() {
    // One wait makes 255 calls, so the limit is passed early in a second wait, and an '&' that
    // gets lost fails the test instead of hanging it.
    if (++answerGuardCalls > 300) throw std::runtime_error("the '&' was never taken");
    // Looked up before the drain, so the '&' is written only in the call where the first '$' turns
    // up, even if more frames follow.
    const bool answered = heardByOtherEnd.find('$') != std::string::npos;
    heardByOtherEnd += answeringTest->drainOtherEnd();
    if (!answered && heardByOtherEnd.find('$') != std::string::npos) {
        answeringTest->writeOtherEnd("&");
    }
}

TEST_P(FramingRealLine, AcknowledgedFrameReturnsOnTheAnswer) {
    answeringTest = this;
    heardByOtherEnd.clear();
    answerGuardCalls = 0;
    setWaitGuard(answerFromTheOtherEnd);
    sendAcknowledged("END");
    EXPECT_EQ(heardByOtherEnd, "END#END#$");
    sendSentinel();
    // The guard has taken the first frame off the line already, so a repeated one would stand
    // before the sentinel here.
    EXPECT_EQ(readOtherEndUpToSentinel(), "") << "no frame went out again";
}

struct RealArrival {
    const char* name;
    std::string arriving;
    std::string first;   // rxBuffer after the first receive
    std::string second;  // and after the next one
};

// The long arrival splits into 255 bytes, then 44, then the '*', which is read but not stored. The
// short ones are finished by the first receive, so the second finds silence.
const RealArrival kRealArrivals[] = {
    {"WholeFrame", "ABCD#ABCD#*", "ABCD#ABCD#", ""},
    {"FrameCaughtFromItsMiddle", "CD#ABCD#*", "CD#ABCD#", ""},
    {"ThreeHundredBytes", std::string(299, 'x') + "*", std::string(255, 'x'), std::string(44, 'x')},
};

TEST_P(FramingRealLine, FramesLandInRxBuffer) {
    // All arrivals share one line, so each must be read to its end or its rest would turn up in
    // the next. The third receive checks that.
    for (const RealArrival& arrival : kRealArrivals) {
        SCOPED_TRACE(arrival.name);
        writeOtherEnd(arrival.arriving);
        receiveFirstFrame();
        EXPECT_EQ(bufferText(), arrival.first);
        EXPECT_EQ(linkTimedOut, 0);
        receiveMessage(kReceiveCapacity);
        EXPECT_EQ(bufferText(), arrival.second);
        // Both receives together ended where the frame did.
        receiveMessage(kReceiveCapacity);
        EXPECT_EQ(bufferText(), "");
        EXPECT_EQ(linkTimedOut, kTimedOut);
    }
}

TEST_P(FramingRealLine, AnAcknowledgedFrameIsAnswered) {
    writeOtherEnd("END#END#$");
    receiveFirstFrame();
    EXPECT_EQ(bufferText(), "END#END#");
    sendSentinel();
    // The station sends its '&' within the receive, so it is on the line ahead of the sentinel;
    // exactly one may be there.
    EXPECT_EQ(readOtherEndUpToSentinel(), "&");
}

INSTANTIATE_TEST_SUITE_P(Backends, FramingRealLine, ::testing::Values(LineKind::Pty, LineKind::Tcp),
                         [](const ::testing::TestParamInfo<LineKind>& testCase) {
                             return std::string(testCase.param == LineKind::Pty ? "Pty" : "Tcp");
                         });

}  // namespace
