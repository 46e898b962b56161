/*
 * Plays the fleet placement phase from scripted keys on a fake machine and checks the board, the
 * prompts, the tones and what goes out on the cable. Keys are queued before placeFleet runs, since
 * the call returns only when the fleet is accepted and otherwise leaves by throwing GameExit. The
 * tests then read the global ownBoard and the machine's transcript, which keeps texts and tones in
 * the order they came. Scripts that do not complete a valid fleet therefore have to end by giving
 * up.
 */
#include "game/placement.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/game_state.h"
#include "game/lifecycle.h"
#include "screen/console.h"
#include "screen/graphics.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "testing/player_keys.h"
#include "tests/support/test_cases.h"

namespace {

class Placement : public ::testing::Test {
  protected:
    FakeMachine machine;
    void SetUp() override {
        machine.enterGraphics();
        setCloseHandler(leaveAtOnce);
    }
    // Runs the placement until the script ends it (Escape, then Enter).
    void placeUntilGivenUp(const std::string& keys) {
        machine.keyboard.type(keys + kEscapeKey + kEnterKey);
        EXPECT_THROW(placeFleet(), GameExit);
    }
    // Picks the prompts out by their place on the screen, in the order shown, so front() is the
    // first prompt and back() the one standing when placement ended.
    std::vector<std::string> prompts() const {
        return machine.transcript.textsAfter("status 50 300 ");
    }
    MemoryCableEnd& cable() { return machine.cable.endA(); }
    // Counts the ship cells on the board itself, independently of the number the prompt shows.
    int segments() const {
        return static_cast<int>(
            std::count(std::begin(ownBoard.cells), std::end(ownBoard.cells), CELL_SHIP));
    }
};

TEST_F(Placement, PromptNumbersTheSegmentAboutToBePlaced) {
    std::string keys;
    // Ten segments bring up prompt 11, and taking the tenth back returns it to 10 with nine left
    // on the board.
    for (int i = 0; i < 10; ++i) keys += kEnterKey + kRightKey;  // ten along row A
    placeUntilGivenUp(keys + kLeftKey + "S");                    // and the tenth back
    const auto shown = prompts();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.front(), "POSICIONE O CANO <1> de 25.");
    EXPECT_NE(std::find(shown.begin(), shown.end(), "POSICIONE O CANO <11> de 25."), shown.end());
    EXPECT_EQ(shown.back(), "POSICIONE O CANO <10> de 25.");
    EXPECT_EQ(segments(), 9);
    EXPECT_TRUE(machine.transcript.has("tone 800 100"));
}

TEST_F(Placement, EnterOnAPlacedSegmentBuzzesAndDoesNotCount) {
    placeUntilGivenUp(kEnterKey + kEnterKey);
    EXPECT_EQ(segments(), 1);
    const auto& lines = machine.transcript.lines;
    auto buzz = std::find(lines.begin(), lines.end(), "tone 1500 150");
    ASSERT_NE(buzz, lines.end());
    // The two tones of the buzz have to be neighbours in the transcript, with nothing drawn or
    // played between them.
    EXPECT_EQ(*(buzz + 1), "tone 500 300");
    // A second Enter that counted would have moved the prompt on to 3.
    EXPECT_EQ(prompts().back(), "POSICIONE O CANO <2> de 25.");
}

struct TakeBackCase {
    const char* name;
    std::string keys;
    int segmentsLeft;
    bool sweep;
};

// Placement already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class PlacementTakeBack : public Placement, public ::testing::WithParamInterface<TakeBackCase> {};

TEST_P(PlacementTakeBack, OnlyCapitalSOrDeleteOnASegment) {
    placeUntilGivenUp(GetParam().keys);
    EXPECT_EQ(segments(), GetParam().segmentsLeft);
    // the falling sweep: nine tones of 20 ms from 5000 down to 1000 Hz
    std::vector<std::string> sweep;
    for (int hz = 5000; hz > 500; hz -= 500) sweep.push_back("tone " + std::to_string(hz) + " 20");
    const auto& lines = machine.transcript.lines;
    const bool swept =
        std::search(lines.begin(), lines.end(), sweep.begin(), sweep.end()) != lines.end();
    EXPECT_EQ(swept, GetParam().sweep);
    EXPECT_FALSE(machine.transcript.has("tone 500 20")) << "500 Hz is not played";
}

// OnWater moves off the segment before pressing S, so the segment stays. NeverBelowZero presses S
// twice on an empty board, and the count must hold at 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, PlacementTakeBack,
    ::testing::Values(TakeBackCase{"CapitalS", kEnterKey + "S", 0, true},
                      TakeBackCase{"Delete", kEnterKey + kDeleteKey, 0, true},
                      TakeBackCase{"LowerCaseS", kEnterKey + "s", 1, false},
                      TakeBackCase{"OnWater", kEnterKey + kRightKey + "S", 1, false},
                      TakeBackCase{"NeverBelowZero", std::string("S") + "S", 0, false}),
    CaseName{});

TEST_F(Placement, AValidFleetEndsThePhaseWithTheCursorDrawnAway) {
    // No Escape is queued here: placeFleet has to return by itself after the last segment.
    machine.keyboard.type(placementKeys(kValidFleet));
    placeFleet();
    EXPECT_EQ(segments(), 25);
    auto rows = boardRows(ownBoard);
    for (int y = 0; y < kBoardSize; ++y) EXPECT_EQ(rows[y], kValidFleet[y]);
    EXPECT_FALSE(machine.transcript.has("status 10 300 BATOTA...jogo invalido...reposicione."));
}

TEST_F(Placement, AWrongFleetIsRefusedAtTheTwentyFifthSegmentAndRearranged) {
    // Five straight ships of five, well apart: 25 segments, wrong fleet.
    const BoardRows fives = {"SSSSS.....", "..........", "SSSSS.....", "..........", "SSSSS.....",
                             "..........", "SSSSS.....", "..........", "SSSSS.....", ".........."};
    machine.keyboard.type(placementKeys(fives));
    // The key that ends the refusal's pause is dropped, whatever it is:
    // this Escape does not give up; the next one, at the prompt, does.
    machine.keyboard.typeWhenIdle(kEscapeKey);
    machine.keyboard.typeWhenIdle(kEscapeKey + kEnterKey);
    EXPECT_THROW(placeFleet(), GameExit);
    EXPECT_TRUE(machine.transcript.has("status 10 300 BATOTA...jogo invalido...reposicione."));
    EXPECT_EQ(segments(), 24) << "the 25th segment was taken back";
    // The rows are filled at y 0, 2, 4, 6 and 8, so the last segment placed is the fifth cell of
    // row 8, which is x 4, y 8.
    EXPECT_EQ(ownBoard.get(4, 8), CELL_WATER);
    EXPECT_EQ(prompts().back(), "POSICIONE O CANO <25> de 25.");
    EXPECT_TRUE(machine.transcript.has("status 10 300 Desistiu de jogar...Prima tecla ENTER."))
        << "the second Escape, at the prompt, gives up; the first only ended the pause";
}

TEST_F(Placement, ShotsBeforeTheGameAreDroppedAndDoNotSpoilTheFleet) {
    // No station that keeps to the turn order shoots before both READYs:
    // a hundred shots at every cell would leave no water to place on.
    std::string hostile;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            hostile += plainFrame(std::string("TIRO") + static_cast<char>('A' + x) +
                                  static_cast<char>('0' + y));
        }
    }
    cable().deliver(hostile);
    const std::string keys = placementKeys(kValidFleet);
    // The search starts one short of the end to pass over the closing Enter and finds the one
    // before it. What follows that Enter is the keys of the 25th segment alone.
    const std::size_t lastSegment = keys.rfind('\r', keys.size() - 2) + 1;
    machine.keyboard.type(keys.substr(0, lastSegment));
    // The last segment waits until the machine is idle, so placement cannot finish before the
    // shots on the cable have had their turn.
    machine.keyboard.typeWhenIdle(keys.substr(lastSegment));
    placeFleet();
    Board expected(40, 20);
    fillBoard(expected, kValidFleet);
    EXPECT_EQ(boardRows(ownBoard), boardRows(expected));
    EXPECT_EQ(machine.takeSent(), "") << "no shot is answered";
    EXPECT_FALSE(machine.transcript.has("status 10 300 BATOTA...jogo invalido...reposicione."));
}

TEST_F(Placement, ChatKeyOpensTheChatLineAndPlacementGoesOn) {
    // The d opens the chat line, so only ola is the message. The Enter after it ends the chat and
    // places nothing, which leaves two segments from the three Enters.
    machine.keyboard.type(kEnterKey + "dola" + kEnterKey + kRightKey + kEnterKey);
    machine.keyboard.type(kEscapeKey + kEnterKey);
    EXPECT_THROW(placeFleet(), GameExit);
    EXPECT_TRUE(machine.transcript.has("log 14 <ME> ola"));
    EXPECT_EQ(segments(), 2);
    // Compared as a prefix, because giving up may send more after the message.
    EXPECT_EQ(machine.takeSent().rfind("MENSAGE ola#MENSAGE ola#*", 0), 0u);
}

}  // namespace
