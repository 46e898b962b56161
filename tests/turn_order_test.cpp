/*
 * Checks how a station settles who shoots first. READY texts from the other station are parsed
 * into the shared turnOrder, our own READY is written from it, and decideOrder turns it into an
 * Order. Some tests fill turnOrder by hand; others feed raw frames to takeReady and look at what
 * it stored and reported. That state is global and outlives a call, so the fixture clears it
 * around each test, and a test that plays both stations clears it again between them.
 */
#include "game/turn_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_cases.h"

namespace {

// SetUp shields a test from whatever ran before it, and TearDown keeps its claims and remembered
// copies out of other suites in the same program.
class TurnOrderTest : public ::testing::Test {
  protected:
    void SetUp() override { resetTurnOrder(); }
    void TearDown() override { resetTurnOrder(); }
};

// --- deciding who shoots first ---------------------------------------------

enum class Sent { No, Yes };
// Becomes two flags of turnOrder: No leaves heardPeer and peerIsBare false, Bare sets both, Claims
// sets heardPeer alone. A bare READY is the keyword without claim or token.
enum class Heard { No, Bare, Claims };

// One state of turnOrder and the order it must give. A row fills in the peer's claim and token
// even where none was received, so a decision that looked at them too early would come out wrong.
struct Decision {
    const char* name;
    Sent sent;
    Claim ourClaim;
    std::uint32_t ourToken;
    Heard heard;
    // Must be ignored for a bare peer. BarePeerAfterOursWeShoot has both claims first and tokens 0
    // against 9, which by the tokens would mean Receive; Shoot is expected, because our own claim
    // alone decides there.
    Claim peerClaim;
    std::uint32_t peerToken;
    // Outranks the claims: PeerAlreadyShooting would be Shoot by them. It also stands in for a
    // READY not heard, as the row after that one expects Receive and not Undecided.
    bool peerShooting;
    Order expected;
};

class TurnOrderDecide : public TurnOrderTest, public ::testing::WithParamInterface<Decision> {};

TEST_P(TurnOrderDecide, FollowsTheClaimsThenTheTokens) {
    const Decision& c = GetParam();
    turnOrder.sent = c.sent == Sent::Yes;
    turnOrder.ourClaim = c.ourClaim;
    turnOrder.ourToken = c.ourToken;
    turnOrder.heardPeer = c.heard != Heard::No;
    turnOrder.peerIsBare = c.heard == Heard::Bare;
    turnOrder.peerClaim = c.peerClaim;
    turnOrder.peerToken = c.peerToken;
    turnOrder.peerShooting = c.peerShooting;
    EXPECT_EQ(decideOrder(), c.expected);
}

constexpr Claim kFirst = Claim::FinishedFirst;
constexpr Claim kSecond = Claim::FinishedSecond;

// In the tie rows 4000000000 lies above 2147483647, so a comparison as signed 32-bit numbers would
// see it as negative and pick the wrong station. The last three rows show that an order needs both
// READYs, ours sent and the peer's heard, unless the peer is already shooting.
INSTANTIATE_TEST_SUITE_P(
    Table, TurnOrderDecide,
    ::testing::Values(Decision{"WeFinishedFirst", Sent::Yes, kFirst, 1, Heard::Claims, kSecond, 9,
                               false, Order::Shoot},
                      Decision{"PeerFinishedFirst", Sent::Yes, kSecond, 9, Heard::Claims, kFirst, 1,
                               false, Order::Receive},
                      Decision{"BothFirstOurTokenHigher", Sent::Yes, kFirst, 70, Heard::Claims,
                               kFirst, 69, false, Order::Shoot},
                      Decision{"BothFirstPeerTokenHigher", Sent::Yes, kFirst, 69, Heard::Claims,
                               kFirst, 70, false, Order::Receive},
                      Decision{"BothSecondOurTokenHigher", Sent::Yes, kSecond, 4000000000u,
                               Heard::Claims, kSecond, 3, false, Order::Shoot},
                      Decision{"BothSecondPeerTokenHigher", Sent::Yes, kSecond, 3, Heard::Claims,
                               kSecond, 4000000000u, false, Order::Receive},
                      Decision{"TokensMatterOnlyOnATie", Sent::Yes, kSecond, 4000000000u,
                               Heard::Claims, kFirst, 0, false, Order::Receive},
                      Decision{"BarePeerAfterOursWeShoot", Sent::Yes, kFirst, 0, Heard::Bare,
                               kFirst, 9, false, Order::Shoot},
                      Decision{"BarePeerBeforeOursItShoots", Sent::Yes, kSecond, 9, Heard::Bare,
                               kSecond, 0, false, Order::Receive},
                      Decision{"PeerAlreadyShooting", Sent::Yes, kFirst, 9, Heard::Claims, kSecond,
                               0, true, Order::Receive},
                      Decision{"PeerShootingBeforeWeHeardIt", Sent::Yes, kFirst, 9, Heard::No,
                               kFirst, 0, true, Order::Receive},
                      Decision{"NotSent", Sent::No, kFirst, 9, Heard::Claims, kSecond, 0, false,
                               Order::Undecided},
                      Decision{"NotHeard", Sent::Yes, kFirst, 9, Heard::No, kSecond, 0, false,
                               Order::Undecided},
                      Decision{"NeitherSentNorHeard", Sent::No, kFirst, 9, Heard::No, kSecond, 0,
                               false, Order::Undecided}),
    CaseName{});

// Both stations decide from the same two READYs: exactly one shoots.
struct Pair {
    const char* name;
    Claim claimA;
    std::uint32_t tokenA;
    Claim claimB;
    std::uint32_t tokenB;
};

class TurnOrderBothStations : public TurnOrderTest, public ::testing::WithParamInterface<Pair> {
  protected:
    // Plays one station, with both READYs counted as exchanged. The reset comes first so that the
    // second station starts without the first one's state; peerIsBare and peerShooting stay as it
    // leaves them.
    static Order decideAs(Claim ours, std::uint32_t ourToken, Claim theirs,
                          std::uint32_t theirToken) {
        resetTurnOrder();
        turnOrder.sent = true;
        turnOrder.ourClaim = ours;
        turnOrder.ourToken = ourToken;
        turnOrder.heardPeer = true;
        turnOrder.peerClaim = theirs;
        turnOrder.peerToken = theirToken;
        return decideOrder();
    }
};

TEST_P(TurnOrderBothStations, AgreeThatExactlyOneShoots) {
    const Pair& c = GetParam();
    const Order a = decideAs(c.claimA, c.tokenA, c.claimB, c.tokenB);
    const Order b = decideAs(c.claimB, c.tokenB, c.claimA, c.tokenA);
    // Undecided is ruled out first, since Undecided on one side and Shoot on the other would also
    // be unequal and pass the last check.
    EXPECT_NE(a, Order::Undecided);
    EXPECT_NE(b, Order::Undecided);
    EXPECT_NE(a, b);
}

// In ExtremeTokens the unsigned differences are 1 one way and 4294967295 the other, so testing for
// a difference above zero would let both stations shoot; the tokens have to be compared directly.
INSTANTIATE_TEST_SUITE_P(Pairs, TurnOrderBothStations,
                         ::testing::Values(Pair{"FirstAndSecond", kFirst, 5, kSecond, 6},
                                           Pair{"BothFirst", kFirst, 5, kFirst, 6},
                                           Pair{"BothSecond", kSecond, 0, kSecond, 1},
                                           Pair{"ExtremeTokens", kFirst, 0, kFirst, 4294967295u}),
                         CaseName{});

// One digit changed on the line in one copy of the other station's READY
// must not let the two stations decide differently.
TEST_F(TurnOrderTest, DamagedCopyCannotMakeBothStationsShoot) {
    // A holds token 5 and B holds 9, but the first copy of B's READY reaches A with a 3. Believing
    // that copy, A would weigh 5 against 3 and B 9 against 5, and each could take itself for the
    // winner.
    bool wantsReply = false;
    turnOrder.sent = true;
    turnOrder.ourToken = 5;
    takeReady("READY 1 3 0#READY 1 9 0#", wantsReply);
    const Order atA = decideOrder();
    resetTurnOrder();
    turnOrder.sent = true;
    turnOrder.ourToken = 9;
    takeReady("READY 1 5 0#READY 1 5 0#", wantsReply);
    const Order atB = decideOrder();
    EXPECT_FALSE(atA == Order::Shoot && atB == Order::Shoot);
    // The copies differ in their token, so takeReady leaves heardPeer false and decideOrder has
    // nothing to decide from.
    EXPECT_EQ(atA, Order::Undecided) << "A waits for a READY it can trust";
}

// --- our READY --------------------------------------------------------------

struct Format {
    const char* name;
    Claim claim;
    std::uint32_t token;
    // Appears as the last digit: 1 tells the peer that its READY has arrived, 0 makes takeReady at
    // its end report that a reply is wanted.
    bool heard;
    const char* text;
};

class TurnOrderFormat : public TurnOrderTest, public ::testing::WithParamInterface<Format> {};

TEST_P(TurnOrderFormat, SaysClaimTokenAndWhetherWeHeard) {
    const Format& c = GetParam();
    turnOrder.ourClaim = c.claim;
    turnOrder.ourToken = c.token;
    turnOrder.heardPeer = c.heard;
    char text[32];
    formatReady(text, sizeof text);
    EXPECT_STREQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TurnOrderFormat,
    ::testing::Values(Format{"FirstNotHeard", kFirst, 0, false, "READY 1 0 0"},
                      Format{"SecondHeard", kSecond, 123456, true, "READY 2 123456 1"},
                      Format{"LargestToken", kFirst, 4294967295u, true, "READY 1 4294967295 1"}),
    CaseName{});

// Cutting must keep the terminator inside the given size. With 7 bytes, the six characters of
// "READY " and the zero fill it exactly, and the claim that would follow is dropped.
TEST_F(TurnOrderTest, FormatStaysWithinASmallBuffer) {
    turnOrder.ourToken = 4294967295u;
    char text[8];
    text[7] = 'x';
    formatReady(text, 7);
    EXPECT_EQ(text[7], 'x') << "nothing written past the given size";
    EXPECT_STREQ(text, "READY ");
}

TEST_F(TurnOrderTest, OurReadyReadsBackAsItWasSent) {
    turnOrder.ourClaim = kSecond;
    turnOrder.ourToken = 987654321;
    char text[32];
    formatReady(text, sizeof text);
    // formatReady writes one copy without an end mark. A frame carries the copy twice, each closed
    // by '#', and takeReady wants both to agree before it believes the fields.
    const std::string frame = std::string(text) + "#" + text + "#";
    resetTurnOrder();
    bool wantsReply = true;
    EXPECT_EQ(takeReady(frame.c_str(), wantsReply), ReadyNews::First);
    EXPECT_TRUE(wantsReply);
    EXPECT_EQ(turnOrder.peerClaim, kSecond);
    EXPECT_EQ(turnOrder.peerToken, 987654321u);
}

// --- the other station's READY ----------------------------------------------

struct Received {
    const char* name;
    const char* text;
    ReadyNews news;
    // True for an accepted READY whose heard flag is 0. Bare and damaged ones expect false.
    bool wantsReply;
    bool bare;
    Claim claim;
    std::uint32_t token;
};

class TurnOrderTake : public TurnOrderTest, public ::testing::WithParamInterface<Received> {};

TEST_P(TurnOrderTake, ReadsWhatTheFrameSays) {
    const Received& c = GetParam();
    // Values that no case expects, so that a field left alone shows.
    turnOrder.peerClaim = Claim::FinishedFirst;
    turnOrder.peerToken = 31337;
    // Starts as the opposite of the expected value, so takeReady has to write it for each outcome,
    // damaged frames included.
    bool wantsReply = !c.wantsReply;
    EXPECT_EQ(takeReady(c.text, wantsReply), c.news);
    EXPECT_EQ(wantsReply, c.wantsReply);
    if (c.news == ReadyNews::Damaged) {
        EXPECT_FALSE(turnOrder.heardPeer) << "a damaged READY is not heard";
        EXPECT_EQ(turnOrder.peerToken, 31337u);
        return;
    }
    EXPECT_TRUE(turnOrder.heardPeer);
    EXPECT_EQ(turnOrder.peerIsBare, c.bare);
    if (!c.bare) {
        EXPECT_EQ(turnOrder.peerClaim, c.claim);
        EXPECT_EQ(turnOrder.peerToken, c.token);
    }
}

// "Y 2 345 0#READY 2 345 0#" passes because a cut keyword still leaves the fields readable twice,
// while "5 0#READY 1 345 0#" fails because part of the token is gone. The token limit is exact:
// 4294967295 passes, 4294967296 would wrap to 0 in 32 bits and 18446744073709551617 to 1 in 64
// bits, so the range must be checked before the number can wrap. Nothing between two blanks is not
// a token of 0. A bare READY needs just one whole copy with its '#'.
INSTANTIATE_TEST_SUITE_P(
    Frames, TurnOrderTake,
    ::testing::Values(
        Received{"WellFormed", "READY 2 4711 0#READY 2 4711 0#", ReadyNews::First, true, false,
                 kSecond, 4711},
        Received{"WellFormedHeardUs", "READY 1 5 1#READY 1 5 1#", ReadyNews::First, false, false,
                 kFirst, 5},
        Received{"LargestToken", "READY 2 4294967295 1#READY 2 4294967295 1#", ReadyNews::First,
                 false, false, kSecond, 4294967295u},
        // Fields read once could hold a digit lost or doubled: such a READY
        // decides nothing, and the sender says it again.
        Received{"OneCopyCutAtItsEnd", "READY 2 8 0", ReadyNews::Damaged, false, false, kFirst, 0},
        Received{"Bare", "READY#READY#", ReadyNews::First, false, true, kFirst, 0},
        Received{"BareCaughtFromItsMiddle", "ADY#READY#", ReadyNews::First, false, true, kFirst, 0},
        Received{"BareSecondCopyCut", "READY#REA", ReadyNews::First, false, true, kFirst, 0},
        // The blank of a READY with claims damaged into a zero byte or an
        // end mark leaves "READY" at the end of the text: it is not bare.
        Received{"BlankAfterTheKeywordEndsTheText", "READY", ReadyNews::Damaged, false, false,
                 kFirst, 0},
        Received{"SecondCopyReadableWhenTheFirstIsDamaged", "READY 1 12#READY 2 345 1#",
                 ReadyNews::Damaged, false, false, kFirst, 0},
        Received{"SecondCopyReadableWhenTheFirstIsCut", "Y 2 345 0#READY 2 345 0#",
                 ReadyNews::First, true, false, kSecond, 345},
        Received{"FirstCopyReadableWhenTheSecondIsCut", "READY 1 77 0#READY 1 7",
                 ReadyNews::Damaged, false, false, kFirst, 0},
        Received{"CopiesAgreeButOnTheHeardFlag", "READY 1 5 1#READY 1 5 0#", ReadyNews::Damaged,
                 false, false, kFirst, 0},
        Received{"TokenDigitDoubledInOneCopy", "READY 1 55 0#READY 1 5 0#", ReadyNews::Damaged,
                 false, false, kFirst, 0},
        Received{"CaughtTooLateToReadTheTokenTwice", "5 0#READY 1 345 0#", ReadyNews::Damaged,
                 false, false, kFirst, 0},
        Received{"CopiesDisagreeOnTheToken", "READY 1 3 0#READY 1 9 0#", ReadyNews::Damaged, false,
                 false, kFirst, 0},
        Received{"CopiesDisagreeOnTheClaim", "READY 2 9 0#READY 1 9 0#", ReadyNews::Damaged, false,
                 false, kFirst, 0},
        Received{"CutInTheToken", "READY 1 12", ReadyNews::Damaged, false, false, kFirst, 0},
        Received{"CutAfterTheClaim", "READY 1 ", ReadyNews::Damaged, false, false, kFirst, 0},
        Received{"UnknownClaim", "READY 3 12 0#READY 3 12 0#", ReadyNews::Damaged, false, false,
                 kFirst, 0},
        Received{"NoToken", "READY 1  0#READY 1  0#", ReadyNews::Damaged, false, false, kFirst, 0},
        Received{"TokenTooLarge", "READY 1 4294967296 0#READY 1 4294967296 0#", ReadyNews::Damaged,
                 false, false, kFirst, 0},
        Received{"TokenOfElevenDigits", "READY 1 12345678901 0#READY 1 12345678901 0#",
                 ReadyNews::Damaged, false, false, kFirst, 0},
        Received{"TokenWrappingSixtyFourBits",
                 "READY 1 18446744073709551617 0#READY 1 18446744073709551617 0#",
                 ReadyNews::Damaged, false, false, kFirst, 0},
        Received{"UnknownHeardFlag", "READY 1 12 2#READY 1 12 2#", ReadyNews::Damaged, false, false,
                 kFirst, 0},
        Received{"GarbageAfterTheFlag", "READY 1 12 0x#READY 1 12 0x#", ReadyNews::Damaged, false,
                 false, kFirst, 0},
        Received{"NoBlankAfterTheKeyword", "READY1 12 0#READY1 12 0#", ReadyNews::Damaged, false,
                 false, kFirst, 0},
        Received{"LowerCase", "ready 1 12 0#ready 1 12 0#", ReadyNews::Damaged, false, false,
                 kFirst, 0},
        Received{"NoKeyword", "########", ReadyNews::Damaged, false, false, kFirst, 0},
        Received{"Empty", "", ReadyNews::Damaged, false, false, kFirst, 0}),
    CaseName{});

// The first READY heard fills the peer fields for good. The second frame says claim 2 and token 9,
// but claim 1 and token 5 stay: decideOrder reads these fields, and an order already taken must
// not turn around.
TEST_F(TurnOrderTest, RepeatedReadyIsAgainAndKeepsTheFirstClaims) {
    bool wantsReply = false;
    EXPECT_EQ(takeReady("READY 1 5 0#READY 1 5 0#", wantsReply), ReadyNews::First);
    EXPECT_EQ(takeReady("READY 2 9 1#READY 2 9 1#", wantsReply), ReadyNews::Again);
    EXPECT_FALSE(wantsReply) << "the repeat says it has heard us";
    EXPECT_EQ(turnOrder.peerClaim, kFirst);
    EXPECT_EQ(turnOrder.peerToken, 5u);
    // wantsReply follows the flag of the latest frame, not that of the first: 0, then 1, then 0
    // here.
    EXPECT_EQ(takeReady("READY 1 5 0#READY 1 5 0#", wantsReply), ReadyNews::Again);
    EXPECT_TRUE(wantsReply) << "a repeat that has not heard us still wants ours";
}

TEST_F(TurnOrderTest, DamagedReadyBetweenTwoGoodOnesChangesNothing) {
    bool wantsReply = false;
    EXPECT_EQ(takeReady("READY 1 5 1#READY 1 5 1#", wantsReply), ReadyNews::First);
    EXPECT_EQ(takeReady("READY 1 5", wantsReply), ReadyNews::Damaged);
    EXPECT_FALSE(wantsReply);
    EXPECT_TRUE(turnOrder.heardPeer);
    EXPECT_EQ(turnOrder.peerToken, 5u);
}

// A station with words (only ours sends them) may have its fields read
// twice from two frames, each damaged in its other copy; a station without
// words is read from one frame only, as always.
struct FramesCase {
    const char* name;
    std::vector<std::string> frames;
    ReadyNews lastNews;
    std::uint32_t token;  // once heard
};

// Each whole copy with words counts as one vote, kept across frames, and a version is accepted
// once it has two votes and more than its rivals. In the first case 5 leads 2 to 1 over 55; in
// DamagedAlikeTwiceThenSettled it leads 3 to 2 over 6. A copy without its keyword, its words or
// its closing '#' adds no vote, and a different heard flag makes a different version.
const FramesCase kFramesCases[] = {
    {"OneCopyWholeInEachOfTwoFrames",
     {"READY 1 5 0 AGAIN1#READY 1 55 0 AGAIN1#", "REDY 1 5 0 AGAIN1#READY 1 5 0 AGAIN1#"},
     ReadyNews::First,
     5},
    {"AcrossADamagedFrameBetween",
     {"READY 1 5 0 AGAIN1#READY 1 5 0 AGAN1#", "READY 1 5",
      "READY 2 5 0 AGAIN1#READY 1 5 0 AGAIN1#"},
     ReadyNews::First,
     5},
    {"WithoutWordsOneFrameDecides",
     {"READY 1 5 0#READY 1 55 0#", "REDY 1 5 0#READY 1 5 0#"},
     ReadyNews::Damaged,
     0},
    {"NeverTheSameCopyTwice",
     {"READY 1 5 0 AGAIN1#READY 1 55 0 AGAIN1#", "READY 1 56 0 AGAIN1#READY 1 57 0 AGAIN1#"},
     ReadyNews::Damaged,
     0},
    {"ACopyCutShortIsNotRemembered",
     {"READY 1 55 0 AGAIN1#READY 1 5 0 AGAIN1", "READY 1 5 0 AGAIN1#READY 1 5 0 AGAI"},
     ReadyNews::Damaged,
     0},
    // The same digit damaged alike in a frame and its repeat: two tokens
    // with two votes each, and the next frame settles it.
    {"DamagedAlikeTwice",
     {"READY 1 5 0 AGAIN1#READY 1 6 0 AGAIN1#", "READY 1 6 0 AGAIN1#READY 1 5 0 AGAIN1#"},
     ReadyNews::Damaged,
     0},
    {"DamagedAlikeTwiceThenSettled",
     {"READY 1 5 0 AGAIN1#READY 1 6 0 AGAIN1#", "READY 1 6 0 AGAIN1#READY 1 5 0 AGAIN1#",
      "READY 1 5 0 AGAIN1#RAEDY"},
     ReadyNews::First,
     5},
    {"TheHeardFlagDiffers",
     {"READY 1 5 0 AGAIN1#READY 1 55 0 AGAIN1#", "READY 1 5 1 AGAIN1#REDY 1 5 1 AGAIN1#"},
     ReadyNews::Damaged,
     0},
};

class TurnOrderAcrossFrames : public TurnOrderTest,
                              public ::testing::WithParamInterface<FramesCase> {};

TEST_P(TurnOrderAcrossFrames, ACopyAlikeWithOneOfAnEarlierFrameIsReadTwice) {
    const FramesCase& c = GetParam();
    ReadyNews news = ReadyNews::Damaged;
    bool wantsReply = false;
    // No reset between frames, since the copies that takeReady remembers from earlier calls are
    // what is under test.
    for (const std::string& frame : c.frames) news = takeReady(frame.c_str(), wantsReply);
    EXPECT_EQ(news, c.lastNews);
    EXPECT_EQ(turnOrder.heardPeer, c.lastNews != ReadyNews::Damaged);
    if (turnOrder.heardPeer) {
        EXPECT_EQ(turnOrder.peerToken, c.token);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, TurnOrderAcrossFrames, ::testing::ValuesIn(kFramesCases),
                         CaseName{});

TEST_F(TurnOrderTest, WordsAreSeenEvenInADamagedReadyButOnlyAsWords) {
    bool wantsReply = false;
    takeReady("READY 1 5 0#READY 1 5 0#", wantsReply);
    // A plain search for AGAIN1 would find it behind the X, so the words have to begin where a
    // word begins.
    takeReady("READY 1 5 0 XAGAIN1#", wantsReply);
    EXPECT_FALSE(readyWordsSeen()) << "no word of ours stands there";
    // The token is broken and the second copy is cut, yet the words stand whole between a blank
    // and an end mark, so they count.
    takeReady("READY 1 5) 0 AGAIN1#REDY", wantsReply);
    EXPECT_TRUE(readyWordsSeen());
    resetTurnOrder();
    EXPECT_FALSE(readyWordsSeen());
}

// Each field is first moved off its cleared value, so one that the reset skipped would show.
TEST_F(TurnOrderTest, ResetForgetsEverything) {
    turnOrder.sent = true;
    turnOrder.heardPeer = true;
    turnOrder.peerShooting = true;
    turnOrder.ourToken = 5;
    resetTurnOrder();
    EXPECT_FALSE(turnOrder.sent);
    EXPECT_FALSE(turnOrder.heardPeer);
    EXPECT_FALSE(turnOrder.peerShooting);
    EXPECT_EQ(turnOrder.ourToken, 0u);
    EXPECT_EQ(decideOrder(), Order::Undecided);
}

}  // namespace
