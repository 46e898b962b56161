/*
 * Checks the optional words at the end of READY in both directions. For the other station's words,
 * a test writes a frame into the global rxBuffer, has actOnMessage read it, and then asks what was
 * offered, refused or agreed. For our own, it installs extensions and makes offers, then compares
 * the text that formatReady or sendReady produces. Offers and installed extensions are set through
 * free functions and not held by the fixtures, so each test makes its FakeMachine before touching
 * them.
 */
#include "game/ready_words.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "after_game/after_game.h"
#include "asking_again/asking_again.h"
#include "game/after_game.h"
#include "game/dispatcher.h"
#include "game/game_record.h"
#include "game/game_state.h"
#include "game/line_extension.h"
#include "game/turn_order.h"
#include "link/framing.h"
#include "testing/fakes.h"
#include "tests/support/test_cases.h"

// Each word of READY is offered and agreed by itself: what the other
// station's READYs show of one word says nothing of another.

namespace {

// What the other station has shown of one word.
enum class Shown { Nothing, Offered, Refused };

// Folds two yes-or-no questions into three states. Neither being true is a state of its own: a
// damaged READY must leave a word undecided and not count as a refusal.
Shown shownOf(ReadyWord word) {
    if (peerOffers(word)) return Shown::Offered;
    return peerRefuses(word) ? Shown::Refused : Shown::Nothing;
}

// The two copies are the two halves of one frame, and the three Shown fields are what must be
// known of each word after that frame is read.
struct WordsCase {
    const char* name;
    const char* firstCopy;
    const char* secondCopy;  // empty: the frame was cut before it
    Shown askAgain;
    Shown lastShot;
    Shown textCheck;
};

constexpr Shown kOffered = Shown::Offered;
constexpr Shown kRefused = Shown::Refused;
constexpr Shown kNothing = Shown::Nothing;

// AGAIN1 is the word for AskAgain, FIM1 for LastShotEnds and SOMA1 for TextCheck. A word counts
// only when it matches whole, digit included: AGAIN2 or FIM in an undamaged frame leaves the word
// refused, as if it were absent. The order of the words does not matter.
const WordsCase kWordsCases[] = {
    {"AskingAgainAlone", "READY 1 5 1 AGAIN1", "READY 1 5 1 AGAIN1", kOffered, kRefused, kRefused},
    {"LastShotAlone", "READY 1 5 1 FIM1", "READY 1 5 1 FIM1", kRefused, kOffered, kRefused},
    {"Both", "READY 1 5 1 AGAIN1 FIM1", "READY 1 5 1 AGAIN1 FIM1", kOffered, kOffered, kRefused},
    {"BothTheOtherWayRound", "READY 1 5 1 FIM1 AGAIN1", "READY 1 5 1 FIM1 AGAIN1", kOffered,
     kOffered, kRefused},
    {"AmongWordsOfOtherVersions", "READY 1 5 1 AGAIN2 FIM1 FIM2", "READY 1 5 1 AGAIN2 FIM1 FIM2",
     kRefused, kOffered, kRefused},
    {"None", "READY 1 5 1", "READY 1 5 1", kRefused, kRefused, kRefused},
    {"Bare", "READY", "READY", kRefused, kRefused, kRefused},
    {"APrefixOnly", "READY 1 5 1 FIM", "READY 1 5 1 FIM", kRefused, kRefused, kRefused},
    // A READY whose fields did not come twice decides nothing and says
    // nothing of any word: its sender says it again.
    {"OneWordDamagedInOneCopy", "READY 1 5 1 AGAIN1 FIM1", "READY 1 5 1 AGAIN1 FIMI", kNothing,
     kNothing, kNothing},
    {"OneWordDamagedInBothCopies", "READY 1 5 1 AGAIN1 FIM", "READY 1 5 1 AGAIN1 FXM1", kNothing,
     kNothing, kNothing},
    {"TokenDigitDoubled", "READY 1 55 1 FIM1", "READY 1 5 1 FIM1", kNothing, kNothing, kNothing},
    {"CutBeforeTheWords", "READY 1 5 1", "", kNothing, kNothing, kNothing},
    // Caught late, the first copy lost bytes of its keyword: one readable
    // copy offers each word it carries, and the frame, not whole, refuses
    // none.
    {"CaughtLate", "DY 1 5 1 AGAIN1 FIM1", "READY 1 5 1 AGAIN1 FIM1", kOffered, kOffered, kNothing},
    {"CaughtLateWithOneWord", "DY 1 5 1 AGAIN1", "READY 1 5 1 AGAIN1", kOffered, kNothing,
     kNothing},
    // The text check, agreed by itself as the others are.
    {"CheckAlone", "READY 1 5 1 SOMA1", "READY 1 5 1 SOMA1", kRefused, kRefused, kOffered},
    {"CheckAmongAll", "READY 1 5 1 AGAIN1 FIM1 DEPOIS1 SOMA1 PESSOA",
     "READY 1 5 1 AGAIN1 FIM1 DEPOIS1 SOMA1 PESSOA", kOffered, kOffered, kOffered},
    {"CheckOfAnotherVersion", "READY 1 5 1 AGAIN1 SOMA2", "READY 1 5 1 AGAIN1 SOMA2", kOffered,
     kRefused, kRefused},
    {"CheckDamagedInOneCopy", "READY 1 5 1 AGAIN1 SOMA1", "READY 1 5 1 AGAIN1 SOMAl", kNothing,
     kNothing, kNothing},
    {"CheckCaughtLate", "DY 1 5 1 AGAIN1 SOMA1", "READY 1 5 1 AGAIN1 SOMA1", kOffered, kNothing,
     kOffered},
};

class ReadyWords : public ::testing::TestWithParam<WordsCase> {
  protected:
    FakeMachine machine;
    // Installed by pointer, so it is a member and lives as long as the test that uses it.
    AskingAgain extension;

    // This side offers all three words, so whether a word is agreed depends on the other station's
    // READY alone.
    void SetUp() override {
        installLineExtension(&extension);
        setReadyWordOffer(ReadyWord::LastShotEnds, Offer::Made);
        setReadyWordOffer(ReadyWord::TextCheck, Offer::Made);
    }
};

TEST_P(ReadyWords, EachIsOfferedOrRefusedByItself) {
    const WordsCase& c = GetParam();
    // A whole frame becomes "READY 1 5 1#READY 1 5 1#", each copy closed by its own mark. The cut
    // one is just "READY 1 5 1" with no mark at all, so even its first copy is not known to be
    // complete.
    if (*c.secondCopy != '\0') {
        std::snprintf(rxBuffer, sizeof rxBuffer, "%s#%s#", c.firstCopy, c.secondCopy);
    } else {
        std::snprintf(rxBuffer, sizeof rxBuffer, "%s", c.firstCopy);
    }
    actOnMessage();
    EXPECT_EQ(shownOf(ReadyWord::AskAgain), c.askAgain);
    EXPECT_EQ(shownOf(ReadyWord::LastShotEnds), c.lastShot);
    // Since this side offers everything, agreed must be true exactly where the word was offered;
    // refused and undecided both give false. The extension is handed out on the same condition as
    // AskAgain.
    EXPECT_EQ(agreed(ReadyWord::AskAgain), c.askAgain == kOffered);
    EXPECT_EQ(agreedExtension() != nullptr, c.askAgain == kOffered);
    EXPECT_EQ(agreed(ReadyWord::LastShotEnds), c.lastShot == kOffered);
    EXPECT_EQ(shownOf(ReadyWord::TextCheck), c.textCheck);
    EXPECT_EQ(agreed(ReadyWord::TextCheck), c.textCheck == kOffered);
}

INSTANTIATE_TEST_SUITE_P(Readies, ReadyWords, ::testing::ValuesIn(kWordsCases), CaseName{});

// Agreement is worked out when it is asked for and not fixed when READY is read. The other
// station's offers are remembered, so making our FIM1 offer afterwards turns that word to agreed
// without another READY. AskAgain stays false because no line extension is installed.
TEST(ReadyWordsAgreed, OnlyWhereThisStationOffersTheWordToo) {
    FakeMachine machine;
    std::snprintf(rxBuffer, sizeof rxBuffer, "READY 1 5 1 AGAIN1 FIM1#READY 1 5 1 AGAIN1 FIM1#");
    actOnMessage();
    EXPECT_FALSE(agreed(ReadyWord::AskAgain));
    EXPECT_FALSE(agreed(ReadyWord::LastShotEnds));
    setReadyWordOffer(ReadyWord::LastShotEnds, Offer::Made);
    EXPECT_TRUE(agreed(ReadyWord::LastShotEnds));
    EXPECT_FALSE(agreed(ReadyWord::AskAgain));
}

// --- our READY ---------------------------------------------------------------------

struct OfferCase {
    const char* name;
    // AGAIN1 has no setReadyWordOffer call in these tests: installing the extension is what offers
    // it.
    bool askingAgainInstalled;
    Offer lastShot;
    Offer textCheck;
    const char* ready;
};

// The three fields before the words are claim, token and whether the other station was heard. They
// read 1 0 0 in every row because these tests leave turnOrder as the machine starts with it.
const OfferCase kOfferCases[] = {
    {"Nothing", false, Offer::Withheld, Offer::Withheld, "READY 1 0 0"},
    {"AskingAgain", true, Offer::Withheld, Offer::Withheld, "READY 1 0 0 AGAIN1"},
    {"LastShot", false, Offer::Made, Offer::Withheld, "READY 1 0 0 FIM1"},
    {"Both", true, Offer::Made, Offer::Withheld, "READY 1 0 0 AGAIN1 FIM1"},
    {"TextCheck", false, Offer::Withheld, Offer::Made, "READY 1 0 0 SOMA1"},
    {"AllThree", true, Offer::Made, Offer::Made, "READY 1 0 0 AGAIN1 FIM1 SOMA1"},
};

class OurReady : public ::testing::TestWithParam<OfferCase> {
  protected:
    FakeMachine machine;
    AskingAgain extension;
};

TEST_P(OurReady, CarriesTheWordOfEachOfferInTheirOrder) {
    const OfferCase& c = GetParam();
    if (c.askingAgainInstalled) installLineExtension(&extension);
    setReadyWordOffer(ReadyWord::LastShotEnds, c.lastShot);
    setReadyWordOffer(ReadyWord::TextCheck, c.textCheck);
    // The size covers the text and its terminator, and it is passed on so that formatReady knows
    // the room it has.
    char text[kReadyTextSize];
    formatReady(text, sizeof text);
    // The whole text is compared, so a stray space, a missing word or a changed order fails as
    // well.
    EXPECT_STREQ(text, c.ready);
}

INSTANTIATE_TEST_SUITE_P(Offers, OurReady, ::testing::ValuesIn(kOfferCases), CaseName{});

// --- the after-game, and who plays the other station -----------------------------

struct AfterGameCase {
    const char* name;
    const char* ready;     // the other station's, both copies alike
    // Together with the AGAIN1 in the other station's READY, this decides whether asking again is
    // agreed, which the after-game depends on.
    bool weAskAgain;       // asking again installed here
    bool afterGameAgreed;  // its frames go on the line
    OpponentKind opponent;
    int level;
};

// The after-game needs DEPOIS1 from the other station and asking again agreed on both sides;
// leaving out either one is enough to lose it. CPU1 and CPU3 name the computer and its level. A
// READY without such a word, or with the unknown CPU4, falls back to a person at level 0.
const AfterGameCase kAfterGameCases[] = {
    {"BothWords", "READY 1 5 1 AGAIN1 DEPOIS1 PESSOA", true, true, OpponentKind::Person, 0},
    {"WithoutAskingAgain", "READY 1 5 1 DEPOIS1 PESSOA", true, false, OpponentKind::Person, 0},
    {"NotAskingAgainHere", "READY 1 5 1 AGAIN1 DEPOIS1", false, false, OpponentKind::Person, 0},
    {"AskingAgainAlone", "READY 1 5 1 AGAIN1 FIM1", true, false, OpponentKind::Person, 0},
    {"AnotherVersion", "READY 1 5 1 AGAIN1 DEPOIS2", true, false, OpponentKind::Person, 0},
    {"TheComputerAtOne", "READY 1 5 1 AGAIN1 FIM1 DEPOIS1 CPU1", true, true, OpponentKind::Computer,
     1},
    {"TheComputerAtThree", "READY 1 5 1 AGAIN1 DEPOIS1 CPU3", true, true, OpponentKind::Computer,
     3},
    {"ADesignStation", "READY", true, false, OpponentKind::Person, 0},
    {"SaysNothingOfWhoPlays", "READY 1 5 1 AGAIN1 DEPOIS1", true, true, OpponentKind::Person, 0},
    {"ALevelNoStationSends", "READY 1 5 1 AGAIN1 DEPOIS1 CPU4", true, true, OpponentKind::Person,
     0},
};

class AfterGameWords : public ::testing::TestWithParam<AfterGameCase> {
  protected:
    FakeMachine machine;
    AskingAgain askingAgain;
    AfterGameExtension afterGame;
};

TEST_P(AfterGameWords, AgreeOnlyWithAskingAgainAndNameTheOpponent) {
    const AfterGameCase& c = GetParam();
    if (c.weAskAgain) installLineExtension(&askingAgain);
    // Installed in every case, so a missing agreement comes from the other station's words or from
    // asking again, never from this side lacking the after-game.
    installAfterGame(&afterGame);
    // Both copies are the same, so no word is lost to damage and the result depends only on which
    // words are there.
    std::snprintf(rxBuffer, sizeof rxBuffer, "%s#%s#", c.ready, c.ready);
    actOnMessage();
    EXPECT_EQ(agreedAfterGame() != nullptr, c.afterGameAgreed);
    const Opponent opponent = opponentFromReadyWords();
    EXPECT_EQ(opponent.kind, c.opponent);
    EXPECT_EQ(opponent.level, c.level);
}

INSTANTIATE_TEST_SUITE_P(Readies, AfterGameWords, ::testing::ValuesIn(kAfterGameCases), CaseName{});

struct PlayedByCase {
    const char* name;
    ReadyWord word;
    const char* ready;
};

const PlayedByCase kPlayedByCases[] = {
    {"APerson", ReadyWord::PlayedByPerson, "READY 1 0 0 AGAIN1 FIM1 DEPOIS1 SOMA1 PESSOA"},
    {"TheComputerAtTwo", ReadyWord::PlayedByComputer2,
     "READY 1 0 0 AGAIN1 FIM1 DEPOIS1 SOMA1 CPU2"},
};

class OurReadyWithEverything : public ::testing::TestWithParam<PlayedByCase> {};

// The place of a word does not follow the order of the calls: the after-game is installed before
// the FIM1 offer is made, yet DEPOIS1 comes after FIM1 in the text. The word for who plays closes
// the line, after SOMA1.
TEST_P(OurReadyWithEverything, SaysWhoPlaysLast) {
    FakeMachine machine;
    AskingAgain askingAgain;
    AfterGameExtension afterGame;
    installLineExtension(&askingAgain);
    installAfterGame(&afterGame);
    setReadyWordOffer(ReadyWord::LastShotEnds, Offer::Made);
    setReadyWordOffer(ReadyWord::TextCheck, Offer::Made);
    setReadyWordOffer(GetParam().word, Offer::Made);
    char text[kReadyTextSize];
    formatReady(text, sizeof text);
    EXPECT_STREQ(text, GetParam().ready);
}

INSTANTIATE_TEST_SUITE_P(Offers, OurReadyWithEverything, ::testing::ValuesIn(kPlayedByCases),
                         CaseName{});

TEST(OurReadyOnTheLine, TheLongestGoesOutWhole) {
    FakeMachine machine;
    AskingAgain extension;
    AfterGameExtension afterGame;
    installLineExtension(&extension);
    installAfterGame(&afterGame);
    setReadyWordOffer(ReadyWord::LastShotEnds, Offer::Made);
    setReadyWordOffer(ReadyWord::TextCheck, Offer::Made);
    // PESSOA is longer than a CPU word with its single digit, so a person playing gives the
    // longest text.
    setReadyWordOffer(ReadyWord::PlayedByPerson, Offer::Made);
    turnOrder.ourClaim = Claim::FinishedSecond;
    // The largest 32-bit value, ten digits long, makes the token field as wide as it can be.
    turnOrder.ourToken = 4294967295u;
    turnOrder.heardPeer = true;
    sendReady();
    const std::string text = "READY 2 4294967295 1 AGAIN1 FIM1 DEPOIS1 SOMA1 PESSOA";
    // Each copy is closed by '#' and the frame by '*'. The text is 53 characters, so 109 bytes
    // must leave: twice 54 and the end mark. A buffer too short anywhere on the way would show as
    // a cut copy.
    EXPECT_EQ(machine.takeSent(), text + "#" + text + "#*");
}

}  // namespace
