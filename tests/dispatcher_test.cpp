/*
 * Runs the message dispatcher of a two-station game on a simulated machine and checks how it
 * reacts to incoming bytes. A test puts bytes on the cable, calls pollRemote, serveLineUntil or
 * actOnMessage, and compares the returned code with what is left behind: the transcript, the bytes
 * sent back, the boards, the speaker calls and the global turn state. A poll that meets nothing
 * worth returning goes on until a key or a deadline ends it, so such tests arrange a key that
 * arrives only after the bytes were handled. Time is read from the machine's own clock, which lets
 * exact waits be asserted. Tables of cases feed the parameterised suites, one row for each
 * behaviour.
 */
#include "game/dispatcher.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/game_state.h"
#include "game/look.h"
#include "game/turn_order.h"
#include "link/framing.h"
#include "link/port.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/message_panel.h"
#include "screen/surfaces.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "testing/player_keys.h"
#include "tests/support/paced_line.h"
#include "tests/support/prompted_game_test.h"
#include "tests/support/prompted_keyboard.h"
#include "tests/support/test_cases.h"

namespace {

// The text goes out twice, each copy closed by '#', and the '$' at the end asks for an
// acknowledgement. "END" becomes "END#END#$", for which the tests below expect one "&" back.
std::string acknowledgedFrame(const std::string& text) {
    return text + "#" + text + "#$";
}

// Starts a test in the receiving phase with the turn on our side, so a shot is answered by default
// and a READY that gives the first shot away shows as myTurn going from 1 to 0.
class DispatcherTest : public PromptedGameTest {
  protected:
    void SetUp() override {
        // The base fixture runs first, so the values set after it are the ones the test body
        // finds.
        PromptedGameTest::SetUp();
        myTurn = 1;
        // Shots are answered only while we receive; the tests of the
        // other phases set their own.
        turnPhase = TurnPhase::Receiving;
    }

    // As if the other station had sent these bytes.
    void deliver(const std::string& wire) { station().deliver(wire); }

    // Keys arrive only once a status text is on the screen.
    void typeOnceStatusShows(const std::string& typed) {
        // The text is captured by value because the step runs later, from inside a poll, when the
        // argument is gone. It types nothing and returns false until a status line is in the
        // transcript. A key typed earlier would end the poll before the message was read.
        keys.then([this, typed] {
            if (linesStartingWith("status ").empty()) return false;
            machine.keyboard.type(typed);
            return true;
        });
    }
    // Copies the queue instead of reading from it, so a check consumes no key and the result shows
    // exactly which keys the dispatcher took.
    std::string keysLeft() const {
        return std::string(machine.keyboard.keys.begin(), machine.keyboard.keys.end());
    }
};

// --- the key comes first -------------------------------------------------

TEST_F(DispatcherTest, AWaitingKeyReturnsAtOnceAndLeavesTheLineUnread) {
    const std::string chat = plainFrame("MENSAGE ola");
    deliver(chat);
    machine.keyboard.type("x");
    // The simulated clock is read before the poll, so even a one-millisecond wait for the line
    // would show as a difference afterwards.
    const std::uint64_t before = machine.clock.nowMs();
    EXPECT_EQ(pollRemote(), PollResult::KeyWaiting);
    EXPECT_EQ(station().waiting(), chat.size()) << "no byte of the message was read";
    EXPECT_EQ(keysLeft(), "x") << "the key is left for the caller";
    EXPECT_EQ(machine.clock.nowMs(), before) << "nothing was waited for";
    EXPECT_TRUE(linesStartingWith("log ").empty());
    EXPECT_EQ(machine.takeSent(), "");
}

// --- what each message gives back and shows ------------------------------

struct Incoming {
    const char* name;
    // Raw bytes rather than a text to be framed, so a case can drop a copy, cut a keyword short or
    // start in the middle of a frame.
    std::string wire;
    PollResult code;
    std::string logLine;  // the one log entry in the transcript
};

class DispatcherMessages : public DispatcherTest, public ::testing::WithParamInterface<Incoming> {};

TEST_P(DispatcherMessages, IsActedOnAndReportedByItsCode) {
    const Incoming& c = GetParam();
    deliver(c.wire);
    EXPECT_EQ(pollRemote(), c.code);
    const std::vector<std::string> logged = linesStartingWith("log ");
    // This has to be an ASSERT: with an empty list the next check would index past the end.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], c.logLine);
    EXPECT_EQ(machine.takeSent(), "") << "these messages get no answer";
}

const std::string kHit = "COMP Acertou num barco de 3 canos.";
const std::string kSunk = "AFUN Afundou um barco de 2 canos.";
// Two blanks follow the keyword. The first separates it from the text and is dropped, the second
// belongs to the text, so the log shows "<CPU>" followed by two blanks.
const std::string kStack = "COMP  Erro de Stack no outro computador. finalize.";

// The number after "log" is the entry's colour. Text starts one byte after the blank that follows
// the keyword: for "MENSAGE" that is offset 8, past the end of a 7-byte message and exactly at the
// end of "MENSAGE ". Both give an empty entry. The %n case would write through a stray pointer if
// the chat were ever used as a format string.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, DispatcherMessages,
    ::testing::Values(
        Incoming{"BareReady", plainFrame("READY"), PollResult::GotReady,
                 "log 15 <CPU> O outro jogador est\u00e1 preparado!!!"},
        Incoming{"ReadyWithClaims", plainFrame("READY 1 77 1"), PollResult::GotReady,
                 "log 15 <CPU> O outro jogador est\u00e1 preparado!!!"},
        Incoming{"Chat", plainFrame("MENSAGE ola amigo"), PollResult::GotChat,
                 "log 10 <other> ola amigo"},
        Incoming{"HitReport", plainFrame(kHit), PollResult::GotHitReport,
                 "log 4 <CPU> Acertou num barco de 3 canos."},
        Incoming{"HitReportCaughtFromItsMiddle", "canos.#" + kHit + "#", PollResult::GotHitReport,
                 "log 4 <CPU> Acertou num barco de 3 canos."},
        Incoming{"StackErrorKeepsItsLeadingBlank", plainFrame(kStack), PollResult::GotHitReport,
                 "log 4 <CPU>  Erro de Stack no outro computador. finalize."},
        Incoming{"SunkReport", plainFrame(kSunk), PollResult::GotSunkReport,
                 "log 12 <CPU> Afundou um barco de 2 canos."},
        Incoming{"ChatWithFormatDirectivesIsLoggedLiterally", plainFrame("MENSAGE %s %n %d %x"),
                 PollResult::GotChat, "log 10 <other> %s %n %d %x"},
        Incoming{"LongChatIsCutToOneLogLine", plainFrame("MENSAGE " + std::string(100, 'a')),
                 PollResult::GotChat, "log 10 <other> " + std::string(55, 'a')},
        // A keyword so near the end that its text would start past it.
        Incoming{"CompAtTheVeryEnd", "COMP", PollResult::GotHitReport, "log 4 <CPU> "},
        Incoming{"AfunAtTheVeryEnd", "AFUN", PollResult::GotSunkReport, "log 12 <CPU> "},
        Incoming{"MensageAtTheVeryEnd", "MENSAGE", PollResult::GotChat, "log 10 <other> "},
        Incoming{"MensageAndItsBlankAtTheVeryEnd", "MENSAGE ", PollResult::GotChat,
                 "log 10 <other> "},
        // Longer than the buffer: only what fits is acted on.
        Incoming{"MensageEndsTheFullBuffer", std::string(248, 'x') + plainFrame("MENSAGE secret"),
                 PollResult::GotChat, "log 10 <other> "},
        Incoming{"CompEndsTheFullBuffer", std::string(251, 'x') + plainFrame("COMP Acertou"),
                 PollResult::GotHitReport, "log 4 <CPU> "}),
    CaseName{});

// The keyword is placed to end exactly where the buffer does: 248 filler bytes plus the 7 of
// "MENSAGE" make 255. The chat text would start beyond that, so a reader that trusted the keyword
// alone would run past the terminator.
TEST_F(DispatcherTest, FullBufferReadsNoFurtherThanItsLastByte) {
    deliver(std::string(248, 'x') + plainFrame("MENSAGE secret"));
    EXPECT_EQ(pollRemote(), PollResult::GotChat);
    EXPECT_EQ(std::strlen(rxBuffer), 255u);
    EXPECT_EQ(std::string(rxBuffer + 248), "MENSAGE");
    EXPECT_GT(station().waiting(), 0u) << "the rest of the frame is the next receive's";
}

// The cut counts the prefix too: "<other> " takes 8 characters and leaves 55 for the chat, 63
// together. A longer prefix would have to shorten the text by as much.
TEST_F(DispatcherTest, LongChatEntryFillsExactlyOneLogLine) {
    deliver(plainFrame("MENSAGE " + std::string(100, 'b')));
    EXPECT_EQ(pollRemote(), PollResult::GotChat);
    const LogLine& newest = MessageLog[kLogLines - 1];
    EXPECT_EQ(std::strlen(newest.text), 63u);
    EXPECT_EQ(newest.colour, 10);
}

TEST_F(DispatcherTest, ChatSoundsItsToneAndRepaintsThePanel) {
    deliver(plainFrame("MENSAGE ola"));
    EXPECT_EQ(pollRemote(), PollResult::GotChat);
    // One tone is two speaker calls, the frequency and then 0 to end it. Comparing the whole list
    // also rules out a second tone.
    EXPECT_EQ(machine.speaker.calls, (std::vector<int>{1000, 0}));
    EXPECT_TRUE(machine.transcript.has("tone 1000 50"));
    // The two probes lie two pixels apart on both axes, one on the frame and one just inside it,
    // so they tell a full repaint from one that draws only the border.
    EXPECT_EQ(screenBuffer().at(52, 322), 8) << "the panel's background";
    EXPECT_EQ(screenBuffer().at(50, 320), 12) << "the panel's outer frame";
}

TEST_F(DispatcherTest, ReportsSoundNothing) {
    // READY is wrapped in std::string because the braced list needs one common element type; a
    // bare literal beside the two strings would not compile.
    for (const std::string& report : {kHit, kSunk, std::string("READY")}) {
        deliver(plainFrame(report));
        // Any other code proves the message was acted on, so the silence checked below is not
        // simply that of an unread line.
        EXPECT_NE(pollRemote(), PollResult::KeyWaiting);
    }
    EXPECT_TRUE(machine.speaker.calls.empty());
}

// --- keyword order: a chat line is only ever a chat line -----------------

struct ChatText {
    const char* name;
    std::string wire;
    std::string shown;
};

// Holds the rule that MENSAGE is looked for before the other keywords. Without that order, a
// player could type a chat that fires a shot, ends the game or changes who starts.
class DispatcherChatKeywords : public DispatcherTest,
                               public ::testing::WithParamInterface<ChatText> {};

TEST_P(DispatcherChatKeywords, StayAChatLine) {
    const ChatText& c = GetParam();
    // A ship stands at A0, the cell that the TIROA0 cases name, so a chat taken for a shot would
    // change this board. The pair of ship cells on the target board would likewise gain water
    // marks if the chat were taken for a sinking report.
    fillBoard(ownBoard, {"S.........", "..........", "..........", "..........", "..........",
                         "..........", "..........", "..........", "..........", ".........."});
    fillBoard(targetBoard, {"SS........", "..........", "..........", "..........", "..........",
                            "..........", "..........", "..........", "..........", ".........."});
    const auto ownBefore = boardRows(ownBoard);
    const auto targetBefore = boardRows(targetBoard);
    deliver(c.wire);
    // Starts with a value other than the expected one, so the comparison cannot pass unless the
    // poll really returned GotChat.
    PollResult code = PollResult::KeyWaiting;
    // ESC and END leave the dispatcher by throwing GameExit. Catching that here reports a chat
    // misread as an ending as a plain failure of this case.
    ASSERT_NO_THROW(code = pollRemote()) << "the run goes on";
    EXPECT_EQ(code, PollResult::GotChat);
    EXPECT_EQ(linesStartingWith("log "), std::vector<std::string>{"log 10 <other> " + c.shown});
    EXPECT_EQ(machine.speaker.calls, (std::vector<int>{1000, 0}));
    EXPECT_EQ(myTurn, 1);
    EXPECT_EQ(shotIndex, 0);
    EXPECT_FALSE(turnOrder.heardPeer);
    EXPECT_EQ(boardRows(ownBoard), ownBefore);
    EXPECT_EQ(boardRows(targetBoard), targetBefore);
    EXPECT_EQ(machine.takeSent(), "") << "nothing is answered";
    EXPECT_TRUE(linesStartingWith("status ").empty());
}

// The last case shows that priority, not position, decides: TIROA0 stands at offset 2 and MENSAGE
// only at offset 9, and the message is still a chat. Its text stops at the '#', so the log shows
// "TIROA0" alone.
INSTANTIATE_TEST_SUITE_P(
    Keywords, DispatcherChatKeywords,
    ::testing::Values(
        ChatText{"Ready", plainFrame("MENSAGE READY 1 5 0"), "READY 1 5 0"},
        ChatText{"Tiro", plainFrame("MENSAGE TIROA0"), "TIROA0"},
        ChatText{"Esc", plainFrame("MENSAGE ESC agora"), "ESC agora"},
        ChatText{"End", plainFrame("MENSAGE THE END"), "THE END"},
        ChatText{"Comp", plainFrame("MENSAGE COMP Acertou"), "COMP Acertou"},
        ChatText{"Afun", plainFrame("MENSAGE AFUN Afundou"), "AFUN Afundou"},
        ChatText{"Peek", plainFrame("MENSAGE PEEKA"), "PEEKA"},
        ChatText{"AllOfThem", plainFrame("MENSAGE TIROA0 PEEKA AFUN COMP END ESC READY"),
                 "TIROA0 PEEKA AFUN COMP END ESC READY"},
        // Caught from its middle: the other keyword comes first in the buffer.
        ChatText{"KeywordBeforeTheOnlyWholeMensage", "E TIROA0#MENSAGE TIROA0#", "TIROA0"}),
    CaseName{});

// --- what the dispatcher passes over -------------------------------------

struct Ignored {
    const char* name;
    std::string wire;
};

class DispatcherIgnores : public DispatcherTest, public ::testing::WithParamInterface<Ignored> {};

// An unusable message gives the caller no code of its own. The dispatcher drops it and goes on
// waiting, so the key is what ends the poll, and KeyWaiting is the expected result.
TEST_P(DispatcherIgnores, AndKeepsWaitingForAKey) {
    deliver(GetParam().wire);
    // The key must not be there from the start, because a waiting key returns before the line is
    // read and the test would pass without the message being looked at.
    typeOnceLineIsRead("k");
    EXPECT_EQ(pollRemote(), PollResult::KeyWaiting);
    EXPECT_EQ(keysLeft(), "k");
    EXPECT_TRUE(linesStartingWith("log ").empty());
    EXPECT_TRUE(machine.speaker.calls.empty());
    EXPECT_EQ(machine.takeSent(), "");
    EXPECT_EQ(myTurn, 1);
    EXPECT_FALSE(turnOrder.heardPeer);
}

// Keywords match by exact case and in full. A READY that carries claims must also be complete and
// have a known claim, and its two copies must agree: 3 against 9 drops it, since neither copy can
// be preferred.
INSTANTIATE_TEST_SUITE_P(
    Noise, DispatcherIgnores,
    ::testing::Values(Ignored{"SyncFrame", plainFrame("########")},
                      Ignored{"SyncCloseFrame", plainFrame("###########")},
                      Ignored{"StrayAcknowledgement", "&"},
                      Ignored{"NoKeyword", plainFrame("HELLO")},
                      Ignored{"LowerCaseKeyword", plainFrame("mensage tiroa0")},
                      Ignored{"CutKeyword", "TIR"}, Ignored{"ReadyWithADamagedClaim", "READY 1 12"},
                      Ignored{"ReadyWithAnUnknownClaim", plainFrame("READY 3 12 0")},
                      Ignored{"ReadyWhoseCopiesDisagree", "READY 1 3 0#READY 1 9 0#"}),
    CaseName{});

TEST_F(DispatcherTest, SilentLineEndsAtTheDeadline) {
    const std::uint64_t start = machine.clock.nowMs();
    // The extra 3 ms keep the deadline off a multiple of the byte time-out. A wait made only of
    // whole time-outs would overshoot it, so the last one has to be shortened to land exactly.
    EXPECT_EQ(serveLineUntil(start + 10 * kByteTimeoutMs + 3), PollResult::DeadlinePassed);
    EXPECT_EQ(machine.clock.nowMs(), start + 10 * kByteTimeoutMs + 3);
}

// A station that waits on a silent line sleeps in long stretches instead of
// waking at every byte time-out.
TEST_F(DispatcherTest, SilentLineIsLookedAtAFewTimesASecond) {
    int looks = 0;
    station().onIdle = [&looks](KeyWake) { ++looks; };
    const std::uint64_t start = machine.clock.nowMs();
    EXPECT_EQ(serveLineUntil(start + 10000), PollResult::DeadlinePassed);
    EXPECT_EQ(machine.clock.nowMs(), start + 10000);
    EXPECT_GE(looks, 1);
    // Ten seconds at four looks a second are 40, and one more is allowed for the look at the
    // start. The lower bound makes sure the idle hook was called at all.
    EXPECT_LE(looks, 4 * 10 + 1);
}

TEST_F(DispatcherTest, DeadlineDoesNotStopAMessageThatIsThere) {
    deliver(plainFrame("MENSAGE ola"));
    // The deadline is a single millisecond away, yet the complete message is still returned. The
    // limit ends waiting, not the handling of bytes that have arrived.
    EXPECT_EQ(serveLineUntil(machine.clock.nowMs() + 1), PollResult::GotChat);
}

TEST_F(DispatcherTest, PassedDeadlineReadsNothing) {
    deliver(plainFrame("MENSAGE ola"));
    // A deadline equal to the present time already counts as passed. The message stays on the line
    // for a later call and is not lost.
    EXPECT_EQ(serveLineUntil(machine.clock.nowMs()), PollResult::DeadlinePassed);
    EXPECT_GT(station().waiting(), 0u);
}

TEST_F(DispatcherTest, KeyBeatsThePassedDeadline) {
    machine.keyboard.type("q");
    // A deadline of 0 has passed whatever the clock says, so this fixes the order of the checks:
    // the keyboard first, then the deadline, then the line.
    EXPECT_EQ(serveLineUntil(0), PollResult::KeyWaiting);
}

// --- READY ---------------------------------------------------------------

TEST_F(DispatcherTest, ReadyHandsTheFirstShotToTheOtherStationAndIsToldOnce) {
    deliver(plainFrame("READY 1 50 0"));
    EXPECT_EQ(pollRemote(), PollResult::GotReady);
    EXPECT_EQ(myTurn, 0);
    EXPECT_TRUE(turnOrder.heardPeer);
    // Put back to 1 so that the second READY has something to change. It still settles the turn;
    // only the log entry is left out, because heardPeer is already set.
    myTurn = 1;
    deliver(plainFrame("READY 1 50 0"));
    EXPECT_EQ(pollRemote(), PollResult::GotReady);
    EXPECT_EQ(myTurn, 0);
    EXPECT_EQ(linesStartingWith("log ").size(), 1u) << "a repeated READY is not logged again";
}

struct ReadyReply {
    const char* name;
    // Whether our own READY went out before the other's arrived. Until it has, nothing is
    // repeated, because the first sending is still to come.
    bool weSentOurs;
    std::string wire;
    std::string reply;
};

class DispatcherReadyReply : public DispatcherTest,
                             public ::testing::WithParamInterface<ReadyReply> {};

// The last number of a READY says whether its sender has heard the other station. A 0 is answered
// with ours, now ending in 1; a 1 is not answered, otherwise two stations would go on answering
// each other.
TEST_P(DispatcherReadyReply, AnswersOnlyAStationThatHasNotHeardUs) {
    const ReadyReply& c = GetParam();
    turnOrder.ourClaim = Claim::FinishedSecond;
    turnOrder.ourToken = 4242;
    if (c.weSentOurs) {
        sendReady();
        // Reading the sent bytes also empties the record, so the check at the end sees only the
        // reply. The fields are the claim (2 for FinishedSecond), the token, and 0 because no
        // READY has been heard yet.
        EXPECT_EQ(machine.takeSent(), plainFrame("READY 2 4242 0"));
    }
    deliver(c.wire);
    EXPECT_EQ(pollRemote(), PollResult::GotReady);
    EXPECT_EQ(machine.takeSent(), c.reply);
}

// A bare READY has no claims and so does not say that its sender is still waiting to hear us; it
// is accepted without a reply. In the last case the first copy lost its start and the second alone
// is enough.
INSTANTIATE_TEST_SUITE_P(
    Ready, DispatcherReadyReply,
    ::testing::Values(ReadyReply{"PeerHasNotHeardUs", true, plainFrame("READY 1 99 0"),
                                 plainFrame("READY 2 4242 1")},
                      ReadyReply{"PeerHasHeardUs", true, plainFrame("READY 1 99 1"), ""},
                      ReadyReply{"BarePeer", true, plainFrame("READY"), ""},
                      ReadyReply{"WeHaveNotSentYet", false, plainFrame("READY 1 99 0"), ""},
                      ReadyReply{"CaughtFromItsMiddle", true, "Y 1 99 0#READY 1 99 0#",
                                 plainFrame("READY 2 4242 1")}),
    CaseName{});

struct DamagedReady {
    const char* name;
    const char* received;
    bool weSentOurs;
    // True when ours goes out again. That needs both our READY to have been sent before and the
    // damaged one to show some claims.
    bool repliesWithOurs;
};

class DispatcherDamagedReady : public DispatcherTest,
                               public ::testing::WithParamInterface<DamagedReady> {};

// The other station decides who starts from our READY; once ours is out we
// say it again to a damaged READY of its, which only a station that keeps
// saying READY until it hears ours sends.
TEST_P(DispatcherDamagedReady, IsAnsweredWithOursOnlyWhenItCarriesClaims) {
    const DamagedReady& c = GetParam();
    turnOrder.ourClaim = Claim::FinishedSecond;
    turnOrder.ourToken = 4242;
    if (c.weSentOurs) {
        sendReady();
        machine.takeSent();
    }
    // The message is written straight into the receive buffer and acted on once, without a poll,
    // because a damaged READY would only make a poll go on waiting. The size limit keeps the
    // terminator inside the buffer.
    std::snprintf(rxBuffer, sizeof rxBuffer, "%s", c.received);
    EXPECT_EQ(actOnMessage(), PollResult::NothingToDo);
    EXPECT_FALSE(turnOrder.heardPeer);
    // The repeated READY still ends in 0: a damaged one does not count as heard, so the other
    // station learns that it has to say its own again.
    EXPECT_EQ(machine.takeSent(), c.repliesWithOurs ? plainFrame("READY 2 4242 0") : "");
}

// The copies "1 55 0" and "1 5 0" differ by one doubled digit, and "1 7" lacks the end of "1 77
// 0", so neither pair can be believed. "READY 9" has no readable claims at all and stays
// unanswered even though ours is out.
INSTANTIATE_TEST_SUITE_P(
    Ready, DispatcherDamagedReady,
    ::testing::Values(DamagedReady{"TokenDigitDoubled", "READY 1 55 0#READY 1 5 0#", true, true},
                      DamagedReady{"SecondCopyCut", "READY 1 77 0#READY 1 7", true, true},
                      DamagedReady{"BeforeOursWentOut", "READY 1 55 0#READY 1 5 0#", false, false},
                      DamagedReady{"NoClaimsToRead", "READY 9#READY x#", true, false}),
    CaseName{});

TEST_F(DispatcherTest, SendReadySaysWhatWeKnowAndMarksItSent) {
    turnOrder.ourClaim = Claim::FinishedFirst;
    // The largest 32-bit unsigned value. Printed as a signed number it would come out as -1, and
    // the other station would compare a different token from ours.
    turnOrder.ourToken = 4294967295u;
    turnOrder.heardPeer = true;
    sendReady();
    EXPECT_TRUE(turnOrder.sent);
    EXPECT_EQ(machine.takeSent(), plainFrame("READY 1 4294967295 1"));
}

// No READY of the other station has arrived here, so its shot is the only evidence of the order.
// The shot is answered and also recorded in peerShooting, from which decideOrder concludes that we
// receive.
TEST_F(DispatcherTest, ShotBeforeTheOrderIsAgreedMeansThePeerShoots) {
    sendReady();
    turnPhase = TurnPhase::AgreeingOrder;
    machine.takeSent();
    deliver(plainFrame("TIROA0"));
    EXPECT_EQ(pollRemote(), PollResult::GotShot);
    EXPECT_TRUE(turnOrder.peerShooting);
    EXPECT_EQ(decideOrder(), Order::Receive);
}

TEST_F(DispatcherTest, ShotAfterTheOrderIsAgreedChangesNothingOfIt) {
    turnOrder.ourClaim = Claim::FinishedSecond;
    sendReady();
    turnPhase = TurnPhase::AgreeingOrder;
    // We claim second and the other claims first, so the two claims already settle that it starts.
    // The shot is then simply its turn, and peerShooting stays false because nothing had to be
    // inferred from it.
    deliver(plainFrame("READY 1 5 1"));
    EXPECT_EQ(pollRemote(), PollResult::GotReady);
    deliver(plainFrame("TIROA0"));
    EXPECT_EQ(pollRemote(), PollResult::GotShot);
    EXPECT_FALSE(turnOrder.peerShooting);
}

// A station that keeps to the turn order never shoots at these moments; a
// hostile one (or a frame a damaged line repeats) must not splash a fleet
// being placed or sink one while we aim.
struct ShotOutOfTurn {
    const char* name;
    TurnPhase phase;
    Claim ourClaim;
    const char* peerReady;  // acted on first; null: none
    // Shots already answered in this half-turn, used as the starting value of shotIndex. At 3 the
    // half-turn is full and further shots are dropped even while we receive.
    std::uint16_t shotsAnswered;
};

class DispatcherShotsOutOfTurn : public DispatcherTest,
                                 public ::testing::WithParamInterface<ShotOutOfTurn> {};

TEST_P(DispatcherShotsOutOfTurn, AreDroppedUnanswered) {
    const ShotOutOfTurn& c = GetParam();
    fillBoard(ownBoard, kValidFleet);
    const auto before = boardRows(ownBoard);
    turnPhase = c.phase;
    turnOrder.ourClaim = c.ourClaim;
    if (c.phase == TurnPhase::AgreeingOrder) {
        sendReady();
        // Empties the record of our own READY, since the check below expects no sent bytes at all.
        // The one READY in the table ends in 1 and so draws no reply either.
        machine.takeSent();
    }
    if (c.peerReady) {
        deliver(plainFrame(c.peerReady));
        EXPECT_EQ(pollRemote(), PollResult::GotReady);
    }
    shotIndex = c.shotsAnswered;
    // Shoots at all 100 cells, A0 to J9, so that a single accepted shot must touch the fleet
    // wherever it stands. Column letter and row digit come from adding the loop counters to 'A'
    // and '0'.
    std::string hostile;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            hostile += plainFrame(std::string("TIRO") + static_cast<char>('A' + x) +
                                  static_cast<char>('0' + y));
        }
    }
    deliver(hostile);
    typeOnceLineIsRead("x");
    EXPECT_EQ(pollRemote(), PollResult::KeyWaiting);
    EXPECT_EQ(boardRows(ownBoard), before);
    EXPECT_EQ(machine.takeSent(), "") << "no answer byte, no report";
    // A dropped shot must not be counted, or it would use up one of the three that the other
    // station is entitled to later.
    EXPECT_EQ(shotIndex, c.shotsAnswered);
    EXPECT_FALSE(turnOrder.peerShooting);
    EXPECT_TRUE(machine.speaker.calls.empty());
}

// The first two cases differ only in the count, 0 and 1, to show that the phase alone blocks a
// shot. While the order is being agreed a shot is normally accepted; a READY that makes us the
// starter stops that, and so does a count of 3.
INSTANTIATE_TEST_SUITE_P(
    Hostile, DispatcherShotsOutOfTurn,
    ::testing::Values(
        ShotOutOfTurn{"WhilePlacing", TurnPhase::NotReceiving, Claim::FinishedFirst, nullptr, 0},
        ShotOutOfTurn{"WhileWeAim", TurnPhase::NotReceiving, Claim::FinishedFirst, nullptr, 1},
        ShotOutOfTurn{"OnceWeKnowWeStart", TurnPhase::AgreeingOrder, Claim::FinishedFirst,
                      "READY 2 5 1", 0},
        ShotOutOfTurn{"AfterThreeThisHalfTurn", TurnPhase::Receiving, Claim::FinishedFirst, nullptr,
                      3},
        ShotOutOfTurn{"AfterThreeWhileAgreeing", TurnPhase::AgreeingOrder, Claim::FinishedFirst,
                      nullptr, 3}),
    CaseName{});

// However the line trickles, the next look at the keyboard is never more
// than one frame's time limit away.
struct Trickle {
    const char* name;
    char byte;
    int gapMs;
};

class DispatcherTrickle : public DispatcherTest, public ::testing::WithParamInterface<Trickle> {};

TEST_P(DispatcherTrickle, NoticesAKeyWithinAFractionOfASecond) {
    const Trickle& c = GetParam();
    // Far more traffic than one frame: 2000 bytes at 10 ms apart last 20 seconds. A receive that
    // went on for as long as bytes kept coming would leave the keyboard unread all that time.
    PacedLine line(machine, std::string(2000, c.byte), c.gapMs, 20);
    surfaces().line = &line;
    EXPECT_EQ(pollRemote(), PollResult::KeyWaiting);
    // Without a recorded key time the subtraction below would measure from zero and say nothing
    // about the delay.
    ASSERT_NE(line.keyTypedAtMs, 0u);
    EXPECT_LE(machine.clock.nowMs() - line.keyTypedAtMs,
              static_cast<std::uint64_t>(kFrameTimeLimitMs));
    surfaces().line = &station();
}

// A gap exactly equal to the time-out still keeps the frame open, which makes it the slowest
// trickle that the gap check lets through. The stream of separators covers a line on which frames
// end without ever holding text.
INSTANTIATE_TEST_SUITE_P(Lines, DispatcherTrickle,
                         ::testing::Values(Trickle{"TextEvery10Ms", 'x', 10},
                                           Trickle{"TextEvery150Ms", 'x', 150},
                                           Trickle{"TextJustWithinTheGap", 'x', kFrameGapTimeoutMs},
                                           Trickle{"SeparatorsEvery50Ms", '#', 50}),
                         CaseName{});

// --- the ends of a run ----------------------------------------------------

struct Ending {
    const char* name;
    std::string wire;
    std::string status;
};

class DispatcherEndings : public DispatcherTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(DispatcherEndings, ShowTheirTextWaitForEnterOnlyAndEndTheRun) {
    const Ending& c = GetParam();
    deliver(c.wire);
    // The blank after \x1B is needed: a hex escape takes in as many hex digits as follow, and the
    // 'd' is one. The mix of letters, Escape and blank shows that Enter alone ends the wait.
    typeOnceStatusShows("ab\x1B d\rafter");
    try {
        pollRemote();
        // Reached only if the poll returned, whereas an ending must leave by throwing GameExit.
        FAIL() << "the run went on";
    } catch (const GameExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    EXPECT_EQ(linesStartingWith("status "), std::vector<std::string>{c.status});
    EXPECT_EQ(keysLeft(), "after") << "every key up to Enter is dropped, none after it read";
    ASSERT_FALSE(machine.transcript.lines.empty());
    // The exit must be the last thing in the transcript, so nothing is drawn or sounded after the
    // player has pressed Enter.
    EXPECT_EQ(machine.transcript.lines.back(), "exit 0");
    EXPECT_TRUE(linesStartingWith("log ").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DispatcherEndings,
    ::testing::Values(
        Ending{"PeerGaveUp", plainFrame("ESC"),
               "status 10 300 O outro jogador desistiu...prima ENTER"},
        Ending{"PeerLost", plainFrame("END"),
               "status 10 300 O outro jogador j\u00e1 era...voc\u00ea ganhou...Prima ENTER"},
        Ending{"PeerLostAcknowledged", acknowledgedFrame("END"),
               "status 10 300 O outro jogador j\u00e1 era...voc\u00ea ganhou...Prima ENTER"}),
    CaseName{});

TEST_F(DispatcherTest, AcknowledgedEndIsAcknowledgedHalfASecondLaterBeforeTheText) {
    deliver(acknowledgedFrame("END"));
    const std::uint64_t start = machine.clock.nowMs();
    std::vector<std::uint64_t> writtenAtMs;
    // A value no run produces. If the acknowledgement is never written the hook does not run, and
    // 99 then fails the comparison with 0.
    std::size_t statusLinesAtAcknowledgement = 99;
    machine.peer().onReceive = [&](MemoryCableEnd&, const std::string& written) {
        EXPECT_EQ(written, "&");
        writtenAtMs.push_back(machine.clock.nowMs());
        // Counted at the moment of writing, because the order cannot be told afterwards. The
        // acknowledgement must go out before the text, which waits for a player who may take any
        // time to press Enter.
        statusLinesAtAcknowledgement = linesStartingWith("status ").size();
    };
    typeOnceStatusShows("\r");
    EXPECT_THROW(pollRemote(), GameExit);
    ASSERT_EQ(writtenAtMs.size(), 1u);
    EXPECT_GE(writtenAtMs[0], start + kAcknowledgementDelayMs);
    EXPECT_EQ(statusLinesAtAcknowledgement, 0u);
    EXPECT_EQ(linesStartingWith("status ").size(), 1u);
}

TEST_F(DispatcherTest, LostLinkEndsTheRunAfterEnter) {
    // No bytes are delivered here: the dispatcher has to notice the dead line itself. It then ends
    // like the other endings, with a text, a wait for Enter and exit status 0.
    station().cut();
    typeOnceStatusShows("x\r");
    try {
        pollRemote();
        FAIL() << "the run went on";
    } catch (const GameExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    EXPECT_EQ(linesStartingWith("status "),
              std::vector<std::string>{
                  "status 10 300 Liga\u00e7\u00e3o perdida com o outro computador...prima ENTER"});
    EXPECT_EQ(machine.transcript.lines.back(), "exit 0");
    EXPECT_EQ(keysLeft(), "");
}

// --- sinking reports ------------------------------------------------------

TEST_F(DispatcherTest, SunkReportMarksTheWaterBesideTheSunkShipFromTheCursor) {
    // The ship to be marked covers (3, 2) and (4, 2), with the cursor on its right end. The miss
    // at (2, 3) and the two separate ship cells are there to show that marks already made and
    // other ships are left as they are.
    fillBoard(targetBoard, {"..........", "..........", "...SS.....", "..o.......", "......S...",
                            "..........", "..........", "..........", "..........", "S........."});
    targetBoard.curX = 4;
    targetBoard.curY = 2;
    deliver(plainFrame(kSunk));
    EXPECT_EQ(pollRemote(), PollResult::GotSunkReport);
    const auto rows = boardRows(targetBoard);
    // Only cells sharing a side with the sunk ship are marked: above, below and at both ends. The
    // corners (2, 1), (5, 1) and (5, 3) stay open, and (2, 3) is a miss only because it was one
    // before.
    const std::array<std::string, kBoardSize> expected = {
        "..........", "...oo.....", "..oSSo....", "..ooo.....", "......S...",
        "..........", "..........", "..........", "..........", "S........."};
    for (std::size_t y = 0; y < kBoardSize; ++y) EXPECT_EQ(rows[y], expected[y]) << "row " << y;
    EXPECT_EQ(targetCellPixel(3, 1), CELL_MISS) << "the board was drawn";
    EXPECT_EQ(linesStartingWith("log "),
              std::vector<std::string>{"log 12 <CPU> Afundou um barco de 2 canos."});
}

TEST_F(DispatcherTest, SunkReportMarksBesideHitCellsTouchingTheEdges) {
    // The ship lies in column 0 and reaches row 0, so some neighbours would have index -1 and must
    // be skipped. What remains is (1, 0), (1, 1) and (0, 2). Hit cells count as parts of the ship
    // just as ship cells do.
    fillBoard(targetBoard, {"X.........", "X.........", "..........", "..........", "..........",
                            "..........", "..........", "..........", "..........", ".........."});
    targetBoard.curX = 0;
    targetBoard.curY = 1;
    deliver(plainFrame(kSunk));
    EXPECT_EQ(pollRemote(), PollResult::GotSunkReport);
    const auto rows = boardRows(targetBoard);
    EXPECT_EQ(rows[0], "Xo........");
    EXPECT_EQ(rows[1], "Xo........");
    EXPECT_EQ(rows[2], "o.........");
    EXPECT_EQ(rows[3], "..........");
}

TEST_F(DispatcherTest, HitReportLeavesTheTargetBoardAlone) {
    fillBoard(targetBoard, {"..........", "..........", "...SS.....", "..........", "..........",
                            "..........", "..........", "..........", "..........", ".........."});
    targetBoard.curX = 4;
    targetBoard.curY = 2;
    const auto before = boardRows(targetBoard);
    deliver(plainFrame(kHit));
    EXPECT_EQ(pollRemote(), PollResult::GotHitReport);
    // After a hit that does not sink, the cells beside the ship may still hold more of it, so
    // marking them as water would mislead the player.
    EXPECT_EQ(boardRows(targetBoard), before);
}

// --- shots at our board ---------------------------------------------------

struct Shot {
    const char* name;
    BoardRows board;
    std::string wire;
    int x;
    int y;
    // What the cell tells the shooter. It reflects the state before the shot: an intact ship
    // segment is answered as CELL_SHIP although our own board holds CELL_HIT afterwards.
    std::uint8_t answer;
    std::uint8_t cellAfter;
    std::string report;  // empty: none
};

class DispatcherShots : public DispatcherTest, public ::testing::WithParamInterface<Shot> {};

TEST_P(DispatcherShots, AreAnsweredAtOnceAndReportedAfterTheFanfare) {
    const Shot& c = GetParam();
    setLook(Look::Design);  // the cell in its own colour, a sunk segment as any hit
    fillBoard(ownBoard, c.board);
    shotIndex = 1;
    // A snapshot taken inside the cable hook at each write. Comparing the speaker count and the
    // pixel at that moment proves the order of drawing, answering and sounding, which the final
    // state could not show.
    struct Write {
        std::string bytes;
        std::size_t speakerCalls;
        int cellPixel;
    };
    std::vector<Write> writes;
    machine.peer().onReceive = [&](MemoryCableEnd&, const std::string& written) {
        writes.push_back({written, machine.speaker.calls.size(), ownCellPixel(c.x, c.y)});
    };
    deliver(c.wire);
    EXPECT_EQ(pollRemote(), PollResult::GotShot);
    EXPECT_EQ(shotIndex, 2);
    EXPECT_EQ(ownBoard.get(c.x, c.y), c.cellAfter);

    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0].bytes, bytesOf({c.answer}));
    EXPECT_EQ(writes[0].speakerCalls, 0u) << "the answer leaves before any tone";
    EXPECT_EQ(writes[0].cellPixel, c.cellAfter) << "the board is drawn before the answer leaves";
    std::string rest;
    // The answer byte is left out and the remaining writes are joined, so the report is compared
    // as one text however many writes it was sent in.
    for (std::size_t i = 1; i < writes.size(); ++i) rest += writes[i].bytes;
    if (c.report.empty()) {
        EXPECT_EQ(rest, "");
        EXPECT_TRUE(machine.speaker.calls.empty());
        EXPECT_TRUE(linesStartingWith("tone ").empty());
    } else {
        EXPECT_EQ(rest, plainFrame(c.report));
        ASSERT_GE(writes.size(), 2u);
        // The fanfare makes four speaker calls, three tones and the closing 0. A count of 4 at the
        // first write of the report means the tones had finished by then.
        EXPECT_EQ(writes[1].speakerCalls, 4u) << "the report follows the fanfare";
        EXPECT_EQ(machine.speaker.calls, (std::vector<int>{500, 1000, 1500, 0}));
        EXPECT_EQ(linesStartingWith("tone "),
                  (std::vector<std::string>{"tone 500 50", "tone 1000 50", "tone 1500 50"}));
    }
    EXPECT_TRUE(linesStartingWith("log ").empty()) << "a shot is not logged";
}

// Cells of the shot-at board; the one shot at is named in each case.
const BoardRows kShips = {"SSS.......",                 // a three-ship along row 0
                          "..........", "....S.....",   // a lone ship at (4, 2)
                          "..........", "XXS.......",   // a two-thirds sunk three-ship
                          "..........", ".......~..",   // a splash at (7, 6)
                          "......SXS.",                 // a hit segment at (7, 7)
                          "..........", "S........."};  // a lone ship at (0, 9)
// Two segments are intact before the shot at E6, so one is left after it. The ship is therefore
// hit and not sunk, and the report still gives its full length of 3, including the segment hit
// earlier.
const BoardRows kOneLeft = {"..........", "..........", "..........", "..........", "..........",
                            "..........", "...XSS....", "..........", "..........", ".........."};
// Five cells joined round two corners: (1, 1), (2, 1), (2, 2), (2, 3) and (3, 3). Counting along
// one row or column from D3 would find 2 cells, so the length has to follow the bends.
const BoardRows kBentFive = {"..........", ".SS.......", "..S.......", "..SS......", "..........",
                             "..........", "..........", "..........", "..........", ".........."};

// The letter is the column and the digit the row, so F3 is (5, 3). Fresh water is answered as
// CELL_MISS and becomes a splash on our board; shooting again at a splash or a hit returns that
// cell as it stands, with no report and no tone, because nothing new was hit.
INSTANTIATE_TEST_SUITE_P(
    Results, DispatcherShots,
    ::testing::Values(
        Shot{"Water", kShips, plainFrame("TIROF3"), 5, 3, CELL_MISS, CELL_SPLASH, ""},
        Shot{"IntactThreeShip", kShips, plainFrame("TIROB0"), 1, 0, CELL_SHIP, CELL_HIT,
             "COMP Acertou num barco de 3 canos."},
        Shot{"LoneShip", kShips, plainFrame("TIROE2"), 4, 2, CELL_SHIP, CELL_HIT,
             "AFUN Afundou um barco de 1 canos."},
        Shot{"LastIntactSegment", kShips, plainFrame("TIROC4"), 2, 4, CELL_SHIP, CELL_HIT,
             "AFUN Afundou um barco de 3 canos."},
        Shot{"SameWaterAgain", kShips, plainFrame("TIROH6"), 7, 6, CELL_SPLASH, CELL_SPLASH, ""},
        Shot{"HitSegmentAgain", kShips, plainFrame("TIROH7"), 7, 7, CELL_HIT, CELL_HIT, ""},
        Shot{"ColumnZeroRowNine", kShips, plainFrame("TIROA9"), 0, 9, CELL_SHIP, CELL_HIT,
             "AFUN Afundou um barco de 1 canos."},
        Shot{"OneIntactSegmentLeft", kOneLeft, plainFrame("TIROE6"), 4, 6, CELL_SHIP, CELL_HIT,
             "COMP Acertou num barco de 3 canos."},
        Shot{"BentFiveShip", kBentFive, plainFrame("TIROD3"), 3, 3, CELL_SHIP, CELL_HIT,
             "COMP Acertou num barco de 5 canos."},
        Shot{"SecondCopyOnly", kShips, "IROB0#TIROB0#", 1, 0, CELL_SHIP, CELL_HIT,
             "COMP Acertou num barco de 3 canos."}),
    CaseName{});

TEST_F(DispatcherTest, ShotAtWaterChangesOnlyThatCell) {
    fillBoard(ownBoard, kShips);
    auto expected = boardRows(ownBoard);
    // Rows come first in this form, so [3][5] is row 3, column 5, the cell the shot calls F3.
    expected[3][5] = '~';
    deliver(plainFrame("TIROF3"));
    EXPECT_EQ(pollRemote(), PollResult::GotShot);
    EXPECT_EQ(boardRows(ownBoard), expected);
}

// A shot or a peek damaged on the line: one answer byte (ten for a peek) of
// open water, so that the other station is not left waiting.
struct DamagedShot {
    const char* name;
    std::string wire;
};

class DispatcherDamagedShots : public DispatcherTest,
                               public ::testing::WithParamInterface<DamagedShot> {};

const BoardRows kAllShips = {"SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS",
                             "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS"};

TEST_P(DispatcherDamagedShots, FallNowhere) {
    // Every cell holds a ship: a shot that landed anywhere would show.
    fillBoard(ownBoard, kAllShips);
    const auto before = boardRows(ownBoard);
    deliver(GetParam().wire);
    EXPECT_EQ(pollRemote(), PollResult::GotShot);
    EXPECT_EQ(machine.takeSent(), bytesOf({CELL_WATER}));
    // The damaged shot still counts as one of the half-turn. The other station has fired and gets
    // its answer byte, so both sides stay at the same number of shots.
    EXPECT_EQ(shotIndex, 1);
    EXPECT_EQ(boardRows(ownBoard), before);
    EXPECT_TRUE(machine.speaker.calls.empty());
}

// The bad characters are direct neighbours of the valid ranges: K after J, '@' before A, ':' after
// 9 and '/' before 0. In the full-buffer case 251 filler bytes and the 4 of "TIRO" make 255, so
// the coordinates never reach the buffer.
INSTANTIATE_TEST_SUITE_P(BadInput, DispatcherDamagedShots,
                         ::testing::Values(DamagedShot{"LetterPastJ", plainFrame("TIROK5")},
                                           DamagedShot{"LetterFarOut", plainFrame("TIROZ9")},
                                           DamagedShot{"LetterBelowA", plainFrame("TIRO@5")},
                                           DamagedShot{"DigitPastNine", plainFrame("TIROA:")},
                                           DamagedShot{"DigitBelowZero", plainFrame("TIROA/")},
                                           DamagedShot{"TiroAtTheVeryEnd", "TIRO"},
                                           DamagedShot{
                                               "TiroEndsTheFullBuffer",
                                               std::string(251, 'x') + plainFrame("TIROA0")},
                                           DamagedShot{"TiroLetterCut", "TIROA"},
                                           DamagedShot{"TiroThenSeparator", "TIRO#TIRO#"}),
                         CaseName{});

// --- peek requests ----------------------------------------------------------

const BoardRows kColumnC = {"..........", "..S.......", "..X.......", "..~.......", "..........",
                            "..S.......", "..S.......", "..........", "..X.......", "..~......."};
// Column C from row 0 down to row 9. In this notation '.' is 1, 'S' is 12, 'X' is 8 and '~' is 14,
// so the column . S X ~ . S S . X ~ gives these ten bytes.
const std::string kColumnCBytes = bytesOf({1, 12, 8, 14, 1, 12, 12, 1, 8, 14});

// Records the answer as it is written, with times, since both the bytes and the pauses between
// them are part of what a peek promises.
class DispatcherPeek : public DispatcherTest {
  protected:
    struct Write {
        std::string bytes;
        std::uint64_t atMs;
    };
    std::vector<Write> writes;
    std::string sent;

    // Records every write; once `expectedBytes` have gone out, a key ends
    // the wait that a peek request never ends by itself.
    void watchAnswer(std::size_t expectedBytes) {
        machine.peer().onReceive = [this, expectedBytes](MemoryCableEnd&,
                                                         const std::string& written) {
            writes.push_back({written, machine.clock.nowMs()});
            sent += written;
            // The key comes only with the last expected byte. Typed sooner, it could end the poll
            // before a later request on the line had been read.
            if (sent.size() == expectedBytes) machine.keyboard.type("k");
        };
    }
};

TEST_F(DispatcherPeek, AnswersAColumnPacedAfterTheAcknowledgementAndKeepsWaiting) {
    fillBoard(ownBoard, kColumnC);
    const auto before = boardRows(ownBoard);
    deliver(acknowledgedFrame("PEEKC"));
    const std::uint64_t start = machine.clock.nowMs();
    // One acknowledgement and ten cells make 11 bytes.
    watchAnswer(11);
    EXPECT_EQ(pollRemote(), PollResult::KeyWaiting) << "a peek request does not end the wait";
    EXPECT_EQ(sent, "&" + kColumnCBytes);
    ASSERT_EQ(writes.size(), 11u) << "one write per byte";
    EXPECT_GE(writes[0].atMs, start + kAcknowledgementDelayMs);
    // Starts at 1 so that the first cell is also measured against the acknowledgement before it. A
    // pause of 25 ms applies there as well as between cells.
    for (std::size_t i = 1; i < writes.size(); ++i) {
        EXPECT_GE(writes[i].atMs, writes[i - 1].atMs + 25) << "byte " << i;
    }
    EXPECT_GE(machine.clock.nowMs(), start + kAcknowledgementDelayMs + 10 * 25);
    EXPECT_EQ(keysLeft(), "k");
    EXPECT_TRUE(linesStartingWith("log ").empty());
    EXPECT_TRUE(linesStartingWith("status ").empty());
    EXPECT_EQ(boardRows(ownBoard), before);
    // Looking at a column is no shot, so it must leave the half-turn count alone.
    EXPECT_EQ(shotIndex, 0);
}

TEST_F(DispatcherPeek, RepeatedRequestIsAnsweredAgain) {
    fillBoard(ownBoard, kColumnC);
    deliver(acknowledgedFrame("PEEKC") + acknowledgedFrame("PEEKC"));
    // Two complete answers of 11 bytes each. Both requests are served within one poll, because a
    // peek does not return to the caller.
    watchAnswer(22);
    EXPECT_EQ(pollRemote(), PollResult::KeyWaiting);
    EXPECT_EQ(sent, "&" + kColumnCBytes + "&" + kColumnCBytes);
}

TEST_F(DispatcherPeek, ColumnsAreReadByTheirLetter) {
    // Only the first and last columns are asked for. The hit cell at (8, 9) sits beside the last
    // one and would show as 8 if the letter J were read one column off.
    fillBoard(ownBoard, {"S........S", "..........", "..........", "..........", "..........",
                         "..........", "..........", "..........", "..........", "........XS"});
    deliver(acknowledgedFrame("PEEKA") + acknowledgedFrame("PEEKJ"));
    watchAnswer(22);
    EXPECT_EQ(pollRemote(), PollResult::KeyWaiting);
    EXPECT_EQ(sent, "&" + bytesOf({12, 1, 1, 1, 1, 1, 1, 1, 1, 1}) + "&" +
                        bytesOf({12, 1, 1, 1, 1, 1, 1, 1, 1, 12}));
}

struct DamagedPeek {
    const char* name;
    std::string wire;
    std::string sent;
};

class DispatcherDamagedPeeks : public DispatcherPeek,
                               public ::testing::WithParamInterface<DamagedPeek> {};

TEST_P(DispatcherDamagedPeeks, AnswerTenCellsOfOpenWater) {
    // With a ship in each cell, a column that was really read would answer 12s, so ten 1s can only
    // mean that the board was not consulted.
    fillBoard(ownBoard, kAllShips);
    deliver(GetParam().wire);
    // The expected length differs between the cases: 11 bytes where an acknowledgement was asked
    // for and 10 for the bare keyword, which ends without a '$'.
    watchAnswer(GetParam().sent.size());
    EXPECT_EQ(pollRemote(), PollResult::KeyWaiting);
    EXPECT_EQ(sent, GetParam().sent);
}

const std::string kTenWater = bytesOf({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});

INSTANTIATE_TEST_SUITE_P(
    BadInput, DispatcherDamagedPeeks,
    ::testing::Values(DamagedPeek{"LetterPastJ", acknowledgedFrame("PEEKK"), "&" + kTenWater},
                      DamagedPeek{"LetterFarOut", acknowledgedFrame("PEEKZ"), "&" + kTenWater},
                      DamagedPeek{"LetterBelowA", acknowledgedFrame("PEEK0"), "&" + kTenWater},
                      DamagedPeek{"PeekAtTheVeryEnd", "PEEK", kTenWater}),
    CaseName{});

// --- repeated frames --------------------------------------------------------

TEST_F(DispatcherTest, RepeatedAcknowledgedFrameIsActedOnAgain) {
    for (int copy = 0; copy < 2; ++copy) {
        deliver(acknowledgedFrame(kHit));
        EXPECT_EQ(pollRemote(), PollResult::GotHitReport);
    }
    EXPECT_EQ(machine.takeSent(), "&&");
    EXPECT_EQ(linesStartingWith("log ").size(), 2u);
}

}  // namespace
