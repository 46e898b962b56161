#include "after_game/after_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "after_game/frames.h"
#include "asking_again/asking_again.h"
#include "asking_again/frames.h"
#include "board/cell_looks.h"
#include "game/dispatcher.h"
#include "game/game_record.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/line_extension.h"
#include "game/look.h"
#include "game/main_routine.h"
#include "game/ready_words.h"
#include "game/turn_order.h"
#include "game/turns.h"
#include "link/framing.h"
#include "link/text_check.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "testing/player_keys.h"
#include "tests/support/prompted_keyboard.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/test_cases.h"

// After a game between two salvo stations: the fleets shown, a new game
// once both players want one, and the departure; and nothing of it toward
// a station that does not offer it.

namespace {

// Takes every result and gives back a line to show for it.
class FakeKeeper final : public ScoreKeeper {
  public:
    std::vector<std::string> record(const GameResult& result) override {
        results.push_back(result);
        return {"record of game " + std::to_string(results.size())};
    }
    std::vector<GameResult> results;
};

// The other station's own fleet, and the cell where our shots fall in water.
constexpr int kWaterX = 0;
constexpr int kWaterY = 1;
// A segment of the other fleet our shots hit before the end.
constexpr int kHitX = 0;
constexpr int kHitY = 0;

// Every segment of our fleet hit: the next look at the fleet ends the game.
void sinkOwnFleet() {
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            if (ownBoard.get(x, y) == CELL_SHIP) ownBoard.set(x, y, CELL_HIT);
        }
    }
}

int pixelAt(int x, int y) {
    return screenBuffer().at(x, y);
}

// The middle and the edge of cell (x, y) of the target board.
int middleOfTarget(int x, int y) {
    return pixelAt(kTargetBoardX + kCellPitch * x + kCellPitch / 2,
                   kTargetBoardY + kCellPitch * y + kCellPitch / 2);
}
int edgeOfTarget(int x, int y) {
    return pixelAt(kTargetBoardX + kCellPitch * x + 2, kTargetBoardY + kCellPitch * y + 2);
}

class AfterGameTest : public ::testing::Test {
  protected:
    FakeMachine machine;
    ScriptedPeer peer{machine};
    AskingAgain askingAgain;
    AfterGameExtension afterGame;
    FakeKeeper keeper;
    // What the other player does at the end of each game: asks for a new
    // game, or leaves.
    std::function<bool(unsigned game)> peerWantsNewGame = [](unsigned) { return true; };
    // Sent after the answer to our first shot of a game: what ends it.
    std::string afterFirstAnswer;
    bool peerOffersAfterGame = true;

    void SetUp() override {
        machine.enterGraphics();
        machine.useTheGamesWaysOut();
        installLineExtension(&askingAgain);
        installAfterGame(&afterGame);
        installScoreKeeper(&keeper);
        setReadyWordOffer(ReadyWord::PlayedByPerson, Offer::Made);
        fillBoard(ownBoard, kValidFleet);
        fillBoard(peer.board, kValidFleet);
        peer.onText = [this](const std::string& text) { answer(text); };
    }

    // As after the first game's READYs: both offer asking again and the
    // after-game, and the other station is played by the computer at 2.
    void agreeAsAfterReady() {
        notePeerOffers(ReadyWord::AskAgain);
        if (peerOffersAfterGame) notePeerOffers(ReadyWord::AfterGame);
        notePeerOffers(ReadyWord::PlayedByComputer2);
        turnOrder.heardPeer = true;
        myTurn = 1;
    }

    // In game 2, receiving, with the after-game's count of games checked on
    // the way (a reset counts from the first game again).
    void receiveInSecondGame() {
        agreeAsAfterReady();
        startNextGame(2);
        afterGame.beginNextGame();
        ASSERT_EQ(afterGame.game(), 3u);
        afterGame.reset();
        afterGame.beginNextGame();
        ASSERT_EQ(afterGame.game(), 2u);
        turnPhase = TurnPhase::Receiving;
        peer.texts.clear();
    }

    std::string peerReady() const {
        return std::string("READY 2 7 1 AGAIN1") + (peerOffersAfterGame ? " DEPOIS1" : "") +
               " CPU2";
    }

    void answer(const std::string& text) {
        char copy[128];
        std::snprintf(copy, sizeof copy, "%s", text.c_str());
        NumberedShot shot;
        unsigned game = 0;
        FleetCells cells{};
        if (parseShot(copy, shot)) {
            // Every shot falls in water here.
            peer.send("ALVO " + std::to_string(shot.number) + " 9 -");
            if (!afterFirstAnswer.empty()) machine.cable.endA().deliver(afterFirstAnswer);
        } else if (text.rfind("READY ", 0) == 0) {
            peer.send(peerReady());
        } else if (parseReveal(copy, game, cells)) {
            peer.send("RECEBI " + std::to_string(game));
            if (++revealsTaken_ > 1) return;
            char reveal[96];
            formatReveal(reveal, sizeof reveal, game, peer.board);
            peer.send(reveal);
            if (peerWantsNewGame(game)) {
                peer.send("NOVO " + std::to_string(game) + " 0");
            } else {
                peer.send("ADEUS " + std::to_string(game));
            }
        }
    }

    void newGameOnPeer() { revealsTaken_ = 0; }

    std::vector<std::string> eventsStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : machine.transcript.events) {
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        }
        return found;
    }

  private:
    int revealsTaken_ = 0;
};

// --- a game, its end, the reveal and a second game ---------------------------------

struct EndingCase {
    const char* name;
    Ending ending;
    int shotsFired;
};

const EndingCase kEndingCases[] = {
    {"Lost", Ending::Lost, 0},
    {"Won", Ending::Won, 1},
    {"GaveUp", Ending::GaveUp, 1},
    {"PeerGaveUp", Ending::PeerGaveUp, 1},
};

class EachEnding : public AfterGameTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EachEnding, ShowsTheOtherFleetThenPlaysANewGameToItsEnd) {
    const EndingCase& c = GetParam();
    agreeAsAfterReady();
    // A segment of the other fleet hit before the end: the reveal keeps it a hit.
    targetBoard.set(kHitX, kHitY, CELL_HIT);
    switch (c.ending) {
        case Ending::Lost:
            sinkOwnFleet();
            break;
        case Ending::Won:
            afterFirstAnswer = "END#END#$";
            break;
        case Ending::GaveUp:
            break;
        case Ending::PeerGaveUp:
            afterFirstAnswer = "ESC#ESC#*";
            break;
        default:
            FAIL();
    }
    // Our one shot of the game, then (as the case has it) Escape, and N at the end.
    if (c.ending != Ending::Lost) machine.keyboard.typeWhenIdle(kDownKey + kEnterKey);
    if (c.ending == Ending::GaveUp) machine.keyboard.typeWhenIdle(kEscapeKey);
    machine.keyboard.typeWhenIdle("n");
    const Board targetAsItEnded = [&] {
        Board board = targetBoard;
        if (c.ending != Ending::Lost) board.set(kWaterX, kWaterY, CELL_MISS);
        return board;
    }();

    unsigned next = 0;
    try {
        playTurns();
        endDefeated();
    } catch (const NewGameStarts& starts) {
        next = starts.game;
    } catch (const GameExit&) {
        FAIL() << "the first game ended the program";
    }
    ASSERT_EQ(next, 2u);

    // The other fleet's segments no shot found are drawn; the hit, the miss
    // and the water stay as they were, and so do the board's cells.
    EXPECT_EQ(middleOfTarget(kHitX + 1, kHitY), kRevealedFillColour);
    EXPECT_EQ(edgeOfTarget(kHitX + 1, kHitY), CELL_WATER);
    EXPECT_EQ(middleOfTarget(kHitX, kHitY), CELL_HIT);
    EXPECT_EQ(middleOfTarget(3, 2), CELL_WATER) << "water in the other fleet";
    if (c.ending != Ending::Lost) {
        EXPECT_EQ(middleOfTarget(kWaterX, kWaterY), CELL_MISS);
    }
    EXPECT_TRUE(std::equal(std::begin(targetBoard.cells), std::end(targetBoard.cells),
                           std::begin(targetAsItEnded.cells)));
    EXPECT_EQ(eventsStartingWith("event revealed ").size(), 24u) << "all but the segment hit";
    EXPECT_EQ(eventsStartingWith("event revealed 0 0").size(), 0u);
    EXPECT_TRUE(machine.transcript.has("log 15 <CPU> O outro jogador quer um novo jogo."));
    EXPECT_EQ(peer.count("FROTA 1 "), 1);
    EXPECT_EQ(peer.count("NOVO 1 1"), 1) << "the other's wish came first: ours says we began";
    ASSERT_EQ(keeper.results.size(), 1u);
    EXPECT_EQ(keeper.results[0].ending, c.ending);
    EXPECT_EQ(keeper.results[0].shotsFired, c.shotsFired);
    EXPECT_EQ(keeper.results[0].opponent.kind, OpponentKind::Computer);
    EXPECT_EQ(keeper.results[0].opponent.level, 2);

    // The second game: from an empty placement, the panel kept, READY and
    // the numbers of asking again from the start. The other player gives
    // up after our first shot, and then leaves.
    newGameOnPeer();
    afterFirstAnswer = "ESC#ESC#*";
    peerWantsNewGame = [](unsigned game) { return game < 2; };
    const std::size_t readiesBefore = static_cast<std::size_t>(peer.count("READY "));
    startNextGame(next);
    EXPECT_FALSE(ownBoard.contains(CELL_SHIP));
    EXPECT_FALSE(targetBoard.contains(CELL_HIT));
    EXPECT_EQ(peekUsed, 0);
    EXPECT_FALSE(turnOrder.heardPeer);
    EXPECT_EQ(theGame.shotsFired, 0);
    EXPECT_TRUE(peerOffers(ReadyWord::AfterGame)) << "the words heard stay for the line";
    EXPECT_EQ(eventsStartingWith("event new-game begins 2").size(), 1u);
    machine.keyboard.type(placementKeys(kValidFleet));
    machine.keyboard.typeWhenIdle(kDownKey + kEnterKey);
    // N once the other has left does nothing; Enter leaves.
    machine.keyboard.typeWhenIdle("n");
    machine.keyboard.typeWhenIdle(kEnterKey);
    EXPECT_THROW(playOneGame(), GameExit);

    EXPECT_GT(static_cast<std::size_t>(peer.count("READY ")), readiesBefore);
    const std::string firstShot =
        std::string("TIRO") + char('A' + kWaterX) + char('0' + kWaterY) + " 1";
    EXPECT_EQ(peer.count(firstShot), c.ending == Ending::Lost ? 1 : 2)
        << "each game's shots numbered from 1";
    EXPECT_EQ(peer.count("FROTA 2 "), 1);
    EXPECT_EQ(peer.count("NOVO 2"), 0) << "N after the other left sends nothing";
    EXPECT_EQ(peer.count("ADEUS 2"), kDepartureCopies);
    EXPECT_TRUE(machine.transcript.has("log 15 <CPU> O outro jogador saiu."));
    EXPECT_TRUE(machine.transcript.has("log 13 <CPU> record of game 1")) << "the panel was kept";
    ASSERT_EQ(keeper.results.size(), 2u);
    EXPECT_EQ(keeper.results[1].ending, Ending::PeerGaveUp);
    EXPECT_EQ(keeper.results[1].shotsFired, 1);
    const std::vector<std::string> shownEvents = {
        "event new-game offered", "event asked enter peer-gave-up", "event peer left"};
    auto from = machine.transcript.events.begin();
    for (const std::string& expected : shownEvents) {
        from = std::find(from, machine.transcript.events.end(), expected);
        ASSERT_NE(from, machine.transcript.events.end()) << expected;
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, EachEnding, ::testing::ValuesIn(kEndingCases), CaseName{});

// --- leaving, and a station without the after-game ------------------------------

TEST_F(AfterGameTest, EnterLeavesAndTellsTheOtherStation) {
    agreeAsAfterReady();
    peerWantsNewGame = [](unsigned) { return false; };
    peer.onText = [this](const std::string& text) {
        // The other station says nothing after its reveal: it is still choosing.
        if (text.rfind("FROTA ", 0) == 0) peer.send("RECEBI 1");
    };
    machine.keyboard.typeWhenIdle(kEscapeKey);
    machine.keyboard.typeWhenIdle(kEnterKey);
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_EQ(peer.count("ESC"), 1);
    EXPECT_EQ(peer.count("FROTA 1 "), 1) << "received at once: not sent again";
    EXPECT_EQ(peer.count("ADEUS 1"), kDepartureCopies);
    EXPECT_EQ(peer.count("NOVO"), 0);
    ASSERT_EQ(keeper.results.size(), 1u);
    EXPECT_EQ(keeper.results[0].ending, Ending::GaveUp);
}

TEST_F(AfterGameTest, TowardAStationWithoutItNothingGoesAfterTheEndAndNDoesNothing) {
    peerOffersAfterGame = false;
    agreeAsAfterReady();
    machine.keyboard.typeWhenIdle(kEscapeKey);
    machine.keyboard.typeWhenIdle("n");
    machine.keyboard.typeWhenIdle(kEnterKey);
    EXPECT_THROW(playTurns(), GameExit);
    ASSERT_FALSE(peer.texts.empty());
    EXPECT_EQ(peer.texts.back(), "ESC") << "nothing after the give-up";
    EXPECT_EQ(eventsStartingWith("event new-game").size(), 0u);
    EXPECT_FALSE(machine.transcript.has("status 10 278 Prima N para um novo jogo."));
    ASSERT_EQ(keeper.results.size(), 1u) << "the record is kept all the same";
    EXPECT_EQ(keeper.results[0].ending, Ending::GaveUp);
}

TEST_F(AfterGameTest, TheRevealIsAskedAgainWithGrowingSilencesUntilItCame) {
    agreeAsAfterReady();
    int revealsToIgnore = 2;
    peer.onText = [&](const std::string& text) {
        if (text.rfind("FROTA ", 0) != 0 || revealsToIgnore-- > 0) return;
        peer.send("RECEBI 1");
    };
    std::vector<std::uint64_t> sentAtMs;
    const auto before = peer.onText;
    peer.onText = [&, before](const std::string& text) {
        if (text.rfind("FROTA ", 0) == 0) sentAtMs.push_back(machine.clock.nowMs());
        before(text);
    };
    machine.keyboard.typeWhenIdle(kEscapeKey);
    // Enter once the reveal has come, and a while after.
    PromptedKeyboard keys(machine.keyboard, machine.clock);
    surfaces().keyboard = &keys;
    keys.then([&] {
        if (revealsToIgnore >= 0 || machine.clock.nowMs() < sentAtMs.back() + 10000) return false;
        machine.keyboard.type(kEnterKey);
        return true;
    });
    EXPECT_THROW(playTurns(), GameExit);
    ASSERT_EQ(sentAtMs.size(), 3u);
    EXPECT_EQ(sentAtMs[1] - sentAtMs[0], static_cast<std::uint64_t>(kRevealSilenceMs));
    EXPECT_EQ(sentAtMs[2] - sentAtMs[1], static_cast<std::uint64_t>(kRevealSilenceMs * 3 / 2));
}

TEST_F(AfterGameTest, ADefeatedStationAnswersANumberedShotWithEnd) {
    agreeAsAfterReady();
    sinkOwnFleet();
    peer.onText = [&](const std::string& text) {
        // A winner that missed every END: it asks for the answer to its shot.
        if (text.rfind("FROTA ", 0) == 0) peer.send("TIROB3 7");
    };
    machine.keyboard.typeWhenIdle(kEnterKey);
    EXPECT_THROW(
        {
            playTurns();
            endDefeated();
        },
        GameExit);
    EXPECT_EQ(peer.count("END"), 2) << "the defeat's END, and again to the shot";
}

// --- frames of a game before, in the next one --------------------------------------

struct RepeatCase {
    const char* name;
    const char* received;  // as it came: both copies
    const char* answer;    // what goes back, or nothing
};

const RepeatCase kRepeatCases[] = {
    {"RevealOfTheGameBefore", "FROTA 1 A0B0#FROTA 1 A0B0#", "RECEBI 1"},
    {"WishOfTheGameBefore", "NOVO 1 0#NOVO 1 0#", "NOVO 1 1"},
    {"WishOfAStationThatBegan", "NOVO 1 1#NOVO 1 1#", ""},
    {"DepartureOfTheGameBefore", "ADEUS 1#ADEUS 1#", ""},
    {"ReceiptOfTheGameBefore", "RECEBI 1#RECEBI 1#", ""},
    {"DamagedWish", "NOVO 1 0#NOVO 1 9#", ""},
    {"RevealOfThisGame", "FROTA 2 A0#FROTA 2 A0#", ""},
    {"WishOfThisGame", "NOVO 2 0#NOVO 2 0#", ""},
};

class RepeatsInTheNextGame : public AfterGameTest,
                             public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatsInTheNextGame, AreAnsweredInKindAndActOnNothingElse) {
    const RepeatCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(receiveInSecondGame());
    std::snprintf(rxBuffer, sizeof rxBuffer, "%s", c.received);
    EXPECT_EQ(actOnMessage(), PollResult::NothingToDo);
    const std::vector<std::string> expected =
        *c.answer ? std::vector<std::string>{c.answer} : std::vector<std::string>{};
    EXPECT_EQ(peer.texts, expected);
    EXPECT_EQ(shotIndex, 0);
    EXPECT_FALSE(targetBoard.contains(CELL_HIT));
    EXPECT_EQ(eventsStartingWith("event revealed").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Frames, RepeatsInTheNextGame, ::testing::ValuesIn(kRepeatCases),
                         CaseName{});

// Where both stations offer the text check, the after-game's texts carry it
// as asking again's do, and a text damaged alike in both copies is refused.
std::string withCheck(const std::string& text) {
    char checked[64];
    std::snprintf(checked, sizeof checked, "%s", text.c_str());
    appendTextCheck(checked, sizeof checked);
    return checked;
}

struct CheckedCase {
    const char* name;
    std::string copy;    // both copies alike
    std::string answer;  // what goes back, or nothing
};

const CheckedCase kCheckedCases[] = {
    {"RevealWithItsCheck", withCheck("FROTA 1 A0B0"), withCheck("RECEBI 1")},
    // The last digit's lowest bit flipped in both copies, the check kept.
    {"RevealDamagedAlike", "FROTA 1 A0B1" + withCheck("FROTA 1 A0B0").substr(12), ""},
    {"RevealWithoutItsCheck", "FROTA 1 A0B0", ""},
};

class CheckedRepeats : public AfterGameTest, public ::testing::WithParamInterface<CheckedCase> {};

TEST_P(CheckedRepeats, AreTakenOnlyWithTheirCheck) {
    const CheckedCase& c = GetParam();
    setReadyWordOffer(ReadyWord::TextCheck, Offer::Made);
    notePeerOffers(ReadyWord::TextCheck);
    ASSERT_NO_FATAL_FAILURE(receiveInSecondGame());
    std::snprintf(rxBuffer, sizeof rxBuffer, "%s#%s#", c.copy.c_str(), c.copy.c_str());
    EXPECT_EQ(actOnMessage(), PollResult::NothingToDo);
    const std::vector<std::string> expected =
        c.answer.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.answer};
    EXPECT_EQ(peer.texts, expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, CheckedRepeats, ::testing::ValuesIn(kCheckedCases), CaseName{});

// --- a station of the design's own ----------------------------------------------------

std::vector<FrameKind> afterGameFrames() {
    std::vector<FrameKind> kinds;
    for (const FrameKind& kind : kFrames) {
        if (kind.dialect == Dialect::AfterGame) kinds.push_back(kind);
    }
    return kinds;
}

struct FrameName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        std::string name;
        for (const char c : info.param.name) {
            if (c != '-') name += c;
        }
        return name;
    }
};

class DesignStationReads : public ::testing::TestWithParam<FrameKind> {};

// A station that knows only the game's frames passes over every one of the
// after-game, in any phase.
TEST_P(DesignStationReads, NothingOfTheAfterGame) {
    FakeMachine machine;
    machine.enterGraphics();
    fillBoard(ownBoard, kValidFleet);
    for (const TurnPhase phase :
         {TurnPhase::NotReceiving, TurnPhase::AgreeingOrder, TurnPhase::Receiving}) {
        turnPhase = phase;
        const std::string text(GetParam().example);
        std::snprintf(rxBuffer, sizeof rxBuffer, "%s#%s#", text.c_str(), text.c_str());
        PollResult result = PollResult::GotShot;
        ASSERT_NO_THROW(result = actOnMessage());
        EXPECT_EQ(result, PollResult::NothingToDo);
        EXPECT_EQ(machine.takeSent(), "");
        EXPECT_EQ(shotIndex, 0);
        EXPECT_FALSE(turnOrder.heardPeer);
        EXPECT_TRUE(ownBoard.contains(CELL_SHIP) && !ownBoard.contains(CELL_HIT));
    }
    resetTurnOrder();
}

INSTANTIATE_TEST_SUITE_P(Frames, DesignStationReads, ::testing::ValuesIn(afterGameFrames()),
                         FrameName{});

// --- the record -------------------------------------------------------------------------

TEST(GameRecord, IsKeptOnceAGameAndShownOnlyInTheSalvoLook) {
    for (const Look look : {Look::Salvo, Look::Design}) {
        FakeMachine machine;
        machine.enterGraphics();
        FakeKeeper keeper;
        installScoreKeeper(&keeper);
        setLook(look);
        notePeerOffers(ReadyWord::PlayedByComputer1);
        theGame.shotsFired = 17;
        recordGame(Ending::Won);
        recordGame(Ending::GaveUp);
        ASSERT_EQ(keeper.results.size(), 1u);
        EXPECT_EQ(keeper.results[0].ending, Ending::Won);
        EXPECT_EQ(keeper.results[0].shotsFired, 17);
        EXPECT_EQ(keeper.results[0].opponent.level, 1);
        EXPECT_EQ(machine.transcript.has("log 13 <CPU> record of game 1"), look == Look::Salvo);
    }
}

}  // namespace
