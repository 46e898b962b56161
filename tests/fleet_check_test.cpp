/*
 * Runs checkFleet over a table of ten-by-ten boards and checks its verdict, its side effects and
 * what it leaves on the screen. The fixture loads one table row into ownBoard before each test,
 * after measuring how far a single board draw moves the screen buffer's generation counter. One
 * test divides the counter's growth by that cost to learn how many boards were drawn. Others read
 * pixels back, compare the boards with copies taken beforehand, and look for sound or transcript
 * output.
 */
#include "board/fleet_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "board/board.h"
#include "game/game_state.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "testing/board_rows.h"
#include "tests/support/drawing_test.h"
#include "tests/support/test_cases.h"

namespace {

// These aliases must stay above the fixture: once the class FleetCheck is declared in this
// namespace, the plain name means the fixture and hides the result enum.
constexpr FleetCheck kValid = FleetCheck::Valid;
constexpr FleetCheck kInvalid = FleetCheck::Invalid;

struct FleetCase {
    const char* name;
    BoardRows rows;
    FleetCheck result;
    // Invalid boards are scanned to the end too: five ships of five expect 2 + 5 = 7 draws, though
    // the second five already rules the fleet out.
    int boardDraws;  // two before the scan, one for each group met
};
// A valid fleet is four ones, three twos, two threes, a four and a five: 11 groups, so 13 draws,
// and 4 + 6 + 6 + 4 + 5 = 25 cells. Several invalid boards, such as GroupOfSix and
// OneShipOfTwentyFive, also hold exactly 25 ship cells, so counting cells cannot replace sizing
// the groups. Cells join along edges and not at corners.
const FleetCase kFleetCases[] = {
    {"StraightShips",
     {"S.S.S.S...", "..........", "SS.SS.SS..", "..........", "SSS.SSS...", "..........",
      "SSSS......", "..........", "SSSSS.....", ".........."},
     kValid,
     13},
    // Two L-shaped threes, a T of four, a plus of five, upright twos.
    {"OddShapes",
     {"S.S.S.S...", "..........", "SS..S...S.", "....S...SS", "S.........", "S...S.....",
      "...SSS..S.", "....S..SSS", "S.........", "SS........"},
     kValid,
     13},
    {"ShipsTouchingAtCorners",
     {"SS.......S", "..SS....S.", "....SSS...", ".......SSS", "SSSS......", "....SSSSS.",
      "S.........", ".SS.......", "...S......", ".........."},
     kValid,
     13},
    {"HitSegmentsStillCount",
     {"X.S.S.S...", "..........", "SX.SS.XX..", "..........", "SSS.SXS...", "..........",
      "SSSX......", "..........", "XXXXX.....", ".........."},
     kValid,
     13},
    {"TwoSinglesSideBySide",
     {"SS..S.S...", "..........", "SS.SS.SS..", "..........", "SSS.SSS...", "..........",
      "SSSS......", "..........", "SSSSS.....", ".........."},
     kInvalid,
     12},
    {"GroupOfSix",
     {"S.S.S.....", "..........", "SS.SS.SS..", "..........", "SSS.SSS...", "..........",
      "SSSS......", "..........", "SSSSSS....", ".........."},
     kInvalid,
     12},
    {"FourGrownIntoASecondFive",
     {"S.S.S.....", "..........", "SS.SS.SS..", "..........", "SSS.SSS...", "..........",
      "SSSSS.....", "..........", "SSSSS.....", ".........."},
     kInvalid,
     12},
    {"OneSingleShort",
     {"S.S.S.....", "..........", "SS.SS.SS..", "..........", "SSS.SSS...", "..........",
      "SSSS......", "..........", "SSSSS.....", ".........."},
     kInvalid,
     12},
    {"OneSingleTooMany",
     {"S.S.S.S.S.", "..........", "SS.SS.SS..", "..........", "SSS.SSS...", "..........",
      "SSSS......", "..........", "SSSSS.....", ".........."},
     kInvalid,
     14},
    // All the right ships, and a ship of six besides.
    {"RightFleetAndASixBesides",
     {"S.S.S.S..S", ".........S", "SS.SS.SS.S", ".........S", "SSS.SSS..S", ".........S",
      "SSSS......", "..........", "SSSSS.....", ".........."},
     kInvalid,
     14},
    // A splash (a shot that came early, from a damaged line) is water to
    // the check as it is to the walk: it neither spoils the fleet nor is
    // counted as a ship.
    {"RightFleetAndAStraySplash",
     {"S.S.S.S...", "..........", "SS.SS.SS..", "..........", "SSS.SSS...", "..........",
      "SSSS......", "..........", "SSSSS.....", "........~."},
     kValid,
     13},
    {"RightFleetAndAStrayMiss",
     {"S.S.S.S...", "..........", "SS.SS.SS..", "..........", "SSS.SSS...", "..........",
      "SSSS......", "..........", "SSSSS.....", "o........."},
     kValid,
     13},
    {"EmptyBoard",
     {"..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", "..........", ".........."},
     kInvalid,
     2},
    {"FiveShipsOfFive",
     {"SSSSS.....", "..........", "SSSSS.....", "..........", "SSSSS.....", "..........",
      "SSSSS.....", "..........", "SSSSS.....", ".........."},
     kInvalid,
     7},
    {"OneShipOfTwentyFive",
     {"SSSSS.....", "SSSSS.....", "SSSSS.....", "SSSSS.....", "SSSSS.....", "..........",
      "..........", "..........", "..........", ".........."},
     kInvalid,
     3},
};

class FleetCheck : public DrawingTest, public ::testing::WithParamInterface<FleetCase> {
  protected:
    void SetUp() override {
        // The base SetUp is hidden by this override, so it has to be called explicitly.
        DrawingTest::SetUp();
        drawCost = measureOneBoardDraw();
        fillBoard(ownBoard, GetParam().rows);
        // LeavesTheBoardsAsTheyWere expects these same two numbers after the check; change them
        // together.
        ownBoard.curX = 3;
        ownBoard.curY = 7;
    }

    // Drawing changes the picture the same number of times for any board,
    // so the checker's draws can be told from how much the picture changed.
    static std::uint32_t measureOneBoardDraw() {
        Board probe(350, 20);
        const std::uint32_t before = screenBuffer().generation;
        probe.draw();
        const std::uint32_t cost = screenBuffer().generation - before;
        // Wiped after the cost is taken, so the clearing is not counted in it and the probe's
        // picture cannot pass for the checker's own drawing.
        cleardevice();
        return cost;
    }

    std::uint32_t drawCost = 0;
};

TEST_P(FleetCheck, JudgesTheFleet) {
    EXPECT_EQ(checkFleet(ownBoard), GetParam().result);
}

TEST_P(FleetCheck, LeavesTheBoardsAsTheyWere) {
    const Board ownBefore = ownBoard;
    const Board targetBefore = targetBoard;
    checkFleet(ownBoard);
    EXPECT_EQ(0, std::memcmp(ownBoard.cells, ownBefore.cells, sizeof ownBoard.cells));
    EXPECT_EQ(ownBoard.originX, ownBefore.originX);
    EXPECT_EQ(ownBoard.originY, ownBefore.originY);
    EXPECT_EQ(ownBoard.curX, 3);
    EXPECT_EQ(ownBoard.curY, 7);
    EXPECT_EQ(0, std::memcmp(targetBoard.cells, targetBefore.cells, sizeof targetBoard.cells));
}

TEST_P(FleetCheck, DrawsTwiceAndOnceForEveryShipItMeets) {
    // Fatal on purpose: the cost is the divisor below, and zero would make the remainder and
    // quotient undefined.
    ASSERT_GT(drawCost, 0u);
    const std::uint32_t before = screenBuffer().generation;
    checkFleet(ownBoard);
    const std::uint32_t changes = screenBuffer().generation - before;
    EXPECT_EQ(changes % drawCost, 0u) << "something besides whole boards was drawn";
    EXPECT_EQ(changes / drawCost, static_cast<std::uint32_t>(GetParam().boardDraws));
}

TEST_P(FleetCheck, EndsWithTheShipsClearedOverTheTargetBoard) {
    checkFleet(ownBoard);
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            // Only cells that no walk clears, such as a splash, stay.
            const std::uint8_t own = ownBoard.get(x, y);
            // The expectation comes from ownBoard, which still holds its ships after the check,
            // while the picture must show water in their place. Ship and hit cells therefore both
            // map to CELL_WATER.
            const int expected = (own == CELL_MISS || own == CELL_SPLASH) ? own : CELL_WATER;
            // Cells are 25 pixels apart and a cell's value doubles as its colour. Adding 12
            // samples the middle, clear of the grid: cell (9, 9) is read at (587, 257). The next
            // check reads the cell's top-left corner, which lies on the grid.
            EXPECT_EQ(pixel(350 + 25 * x + 12, 20 + 25 * y + 12), expected)
                << "cell (" << x << ", " << y << ")";
            EXPECT_EQ(pixel(350 + 25 * x, 20 + 25 * y), 9) << "grid at (" << x << ", " << y << ")";
        }
    }
}

TEST_P(FleetCheck, DrawsNothingOverTheOwnBoardAndMakesNoNoise) {
    checkFleet(ownBoard);
    for (int y = 10; y <= 285; ++y) {
        // ASSERT stops at the first stray pixel instead of reporting up to 281 * 276 of them; the
        // sound and transcript checks below are then skipped.
        for (int x = 20; x <= 300; ++x) ASSERT_EQ(pixel(x, y), 0) << "(" << x << ", " << y << ")";
    }
    EXPECT_TRUE(machine.speaker.calls.empty());
    EXPECT_TRUE(machine.transcript.lines.empty())
        << ::testing::PrintToString(machine.transcript.lines);
}

// Fifteen boards times five tests give 75 runs. Google Test needs the generated names to be
// unique, so a new row needs a name of its own.
INSTANTIATE_TEST_SUITE_P(Fleets, FleetCheck, ::testing::ValuesIn(kFleetCases), CaseName{});

}  // namespace
