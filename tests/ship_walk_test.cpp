/*
 * Checks Board::walkShip and Board::markSurroundings on boards drawn as ten rows of characters.
 * The table-driven tests take a board, a start cell and the expected result from a case, build a
 * Board, run one walk and compare the drawn rows or the raw cell bytes. The overflow tests walk
 * targetBoard instead: the end of the run arrives as a GameExit exception, walkCatchingTheEnd
 * turns it into a WalkOutcome, and the transcript and sent bytes show what was reported. They need
 * the board filled and a key or a message waiting before the walk starts, because the overflow
 * serves the line and the watchdog clock aborts a wait without end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "board/board.h"
#include "game/game_state.h"
#include "link/framing.h"
#include "screen/graphics.h"
#include "screen/surfaces.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "tests/support/test_cases.h"

namespace {

// All rows equal to nullptr: the board must come out as it went in.
constexpr BoardRows kUnchanged{};

// A frame on the wire carries its message twice, each copy closed by '#', with one '*' after the
// second. The tests compare the whole sent string, so the double space after COMP matters too. The
// frames passed to arrive() further down have the same shape.
const char* const kStackErrorFrame =
    "COMP  Erro de Stack no outro computador. finalize.#"
    "COMP  Erro de Stack no outro computador. finalize.#*";

// Builds the whole transcript line for an overflow at one cell, so it must match letter for
// letter. For x 8 and y 4 the tail reads "empilhar x: 8 y: 4 !".
std::string overflowStatus(int x, int y) {
    return "status 10 10 PILHAXY:Stack overflow ao empilhar x: " + std::to_string(x) +
           " y: " + std::to_string(y) + " !";
}

// Compares row by row with EXPECT, so one failure does not hide the others and each message names
// its row.
void expectRows(const Board& board, const BoardRows& expected) {
    const auto actual = boardRows(board);
    for (std::size_t y = 0; y < kBoardSize; ++y) {
        EXPECT_EQ(actual[y], expected[y]) << "row " << y;
    }
}

// Compares raw bytes, so even a changed value that has no drawing of its own is noticed. Only the
// cells are covered, not the board's other members, and cells has to stay a real array for sizeof
// to span all of it.
void expectSameCells(const Board& board, const Board& before) {
    EXPECT_EQ(0, std::memcmp(board.cells, before.cells, sizeof board.cells))
        << "board changed: now\n"
        << ::testing::PrintToString(boardRows(board));
}

Board boardOf(const BoardRows& rows) {
    Board board(350, 20);
    fillBoard(board, rows);
    return board;
}

// Every walk test runs on a full fake machine: a walk that overflowed by
// mistake would otherwise reach surfaces that are not there.
class WalkFixture {
  protected:
    // gtest builds a new fixture object for each test, so each one starts with its own machine.
    // The class does not derive from testing::Test itself; the test classes get that base once,
    // through TestWithParam or Test, and a second one here would make them ambiguous.
    FakeMachine machine;
};

// ---------------------------------------------------------------------------
// Groups: size, clearing, intact count, other modes.

struct GroupCase {
    const char* name;
    // Indexed as rows[y][x]: the row comes first, while walkShip takes x first.
    BoardRows rows;
    int startX;
    int startY;
    int size;    // mode 0 and mode 1
    // Hit and cursor cells belong to the group but are not counted here, so this can be lower than
    // size and even 0.
    int intact;  // mode 2: CELL_SHIP cells of the group
    // Must differ from rows in the cells of the group and nowhere else, since one test works out
    // the group from that difference.
    BoardRows afterClearing;
};
// In these drawings S is an intact segment, X a hit one, C the cursor cell, o a miss, ~ a splash
// and . plain water. S, X and C join into groups; the other three separate them.
constexpr BoardRows kSingles = {
    "SS........",  //
    ".......X..",  //
    "..........",  //
    "..........",  //
    "....S.....",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "........X.",  //
    "........S.",  //
};

// The group is (2, 1), (2, 2) and (3, 2). The segment at (4, 3) meets (3, 2) only diagonally, so a
// walk that also looked at corners would give 4 instead of 3.
constexpr BoardRows kLShape = {
    "..........",  //
    "..S.......",  //
    "..SS......",  //
    "....S.....",  // touches the foot only at a corner
    "..........",  //
    "..........",  //
    "......S...",  //
    "..........",  //
    "..........",  //
    "..........",  //
};

// From the centre (5, 5) each arm is a dead end, so the walk has to come back to the centre and
// try the next side four times. The segments at (3, 4) and (7, 4) touch the arms only at corners
// and must stay.
constexpr BoardRows kPlus = {
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "...S.S.S..",  //
    "....SSS...",  //
    ".....S....",  //
    "..........",  //
    "..........",  //
    "..........",  //
};

// Three ships in a chain that meet only at corners: (3, 1) with (4, 2), and (5, 2) with (6, 3).
// The same board is walked from each of them, giving 3, 2 and 1.
constexpr BoardRows kCornerTouching = {
    "..........",  //
    ".SSS......",  //
    "....SS....",  //
    "......X...",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
};

// Each used row puts something different between segments. A miss or a splash cuts the row into
// two ships of two, while a hit segment or the cursor cell keeps it as one. The empty rows between
// them stop groups from joining vertically.
constexpr BoardRows kSeparators = {
    "SSoSS.....",  //
    "..........",  //
    "SS~SS.....",  //
    "..........",  //
    "SSXSS.....",  //
    "..........",  //
    "XXXX......",  //
    "..........",  //
    "XXSX..SCS.",  //
    "..........",  //
};

// The ship covers column 9 from top to bottom, so each of its cells has a neighbour off the board.
// Column 8 is all water, which keeps the two pieces in column 7 out of the group.
constexpr BoardRows kRightColumn = {
    ".........S",  //
    ".......S.S",  //
    ".........S",  //
    ".........S",  //
    ".......X.S",  //
    ".........S",  //
    ".........S",  //
    ".........S",  //
    ".........S",  //
    ".........S",  //
};

// Fifty cells, but the search path never gets deeper than seventeen.
constexpr BoardRows kComb = {
    "SSSSSSSSSS",  //
    "S.S.S.S.S.",  //
    "S.S.S.S.S.",  //
    "S.S.S.S.S.",  //
    "S.S.S.S.S.",  //
    "S.S.S.S.S.",  //
    "S.S.S.S.S.",  //
    "S.S.S.S.S.",  //
    "S.S.S.S.S.",  //
    "..........",  //
};

// A snake whose search path is the whole snake: thirty cells.
constexpr BoardRows kSnakeOfThirty = {
    "SSSSSSSSSS",  //
    ".........S",  //
    "SSSSSSSSSS",  //
    "S.........",  //
    "SSSSSSSS..",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
};

// Serves both as the expected result when the only ship has been cleared and as the starting board
// for the single-cell marking cases.
constexpr BoardRows kAllWater = {
    "..........", "..........", "..........", "..........", "..........",
    "..........", "..........", "..........", "..........", "..........",
};

// HitSegmentJoins shows how the numbers fit together: row 4 of kSeparators is SSXSS, so the size
// is 5, the X at x 2 lowers the intact count to 4, and clearing empties the whole row, the hit
// included.
const GroupCase kGroupCases[] = {
    {"SingleIntactSegment",
     kSingles,
     4,
     4,
     1,
     1,
     {"SS........", ".......X..", "..........", "..........", "..........", "..........",
      "..........", "..........", "........X.", "........S."}},
    {"SingleHitSegment",
     kSingles,
     7,
     1,
     1,
     0,
     {"SS........", "..........", "..........", "..........", "....S.....", "..........",
      "..........", "..........", "........X.", "........S."}},
    {"TwoInTheTopLeftCorner",
     kSingles,
     1,
     0,
     2,
     2,
     {"..........", ".......X..", "..........", "..........", "....S.....", "..........",
      "..........", "..........", "........X.", "........S."}},
    {"TwoAtTheBottomEdge",
     kSingles,
     8,
     9,
     2,
     1,
     {"SS........", ".......X..", "..........", "..........", "....S.....", "..........",
      "..........", "..........", "..........", ".........."}},
    {"LShapeOfThree",
     kLShape,
     2,
     1,
     3,
     3,
     {"..........", "..........", "..........", "....S.....", "..........", "..........",
      "......S...", "..........", "..........", ".........."}},
    {"PlusShapeOfFive",
     kPlus,
     5,
     5,
     5,
     5,
     {"..........", "..........", "..........", "..........", "...S...S..", "..........",
      "..........", "..........", "..........", ".........."}},
    {"CornerTouchingThree",
     kCornerTouching,
     1,
     1,
     3,
     3,
     {"..........", "..........", "....SS....", "......X...", "..........", "..........",
      "..........", "..........", "..........", ".........."}},
    {"CornerTouchingTwo",
     kCornerTouching,
     5,
     2,
     2,
     2,
     {"..........", ".SSS......", "..........", "......X...", "..........", "..........",
      "..........", "..........", "..........", ".........."}},
    {"CornerTouchingSingleHit",
     kCornerTouching,
     6,
     3,
     1,
     0,
     {"..........", ".SSS......", "....SS....", "..........", "..........", "..........",
      "..........", "..........", "..........", ".........."}},
    {"MissSeparatesLeftPart",
     kSeparators,
     0,
     0,
     2,
     2,
     {"..oSS.....", "..........", "SS~SS.....", "..........", "SSXSS.....", "..........",
      "XXXX......", "..........", "XXSX..SCS.", ".........."}},
    {"MissSeparatesRightPart",
     kSeparators,
     4,
     0,
     2,
     2,
     {"SSo.......", "..........", "SS~SS.....", "..........", "SSXSS.....", "..........",
      "XXXX......", "..........", "XXSX..SCS.", ".........."}},
    {"SplashSeparates",
     kSeparators,
     1,
     2,
     2,
     2,
     {"SSoSS.....", "..........", "..~SS.....", "..........", "SSXSS.....", "..........",
      "XXXX......", "..........", "XXSX..SCS.", ".........."}},
    {"HitSegmentJoins",
     kSeparators,
     0,
     4,
     5,
     4,
     {"SSoSS.....", "..........", "SS~SS.....", "..........", "..........", "..........",
      "XXXX......", "..........", "XXSX..SCS.", ".........."}},
    {"SunkShipOfFour",
     kSeparators,
     2,
     6,
     4,
     0,
     {"SSoSS.....", "..........", "SS~SS.....", "..........", "SSXSS.....", "..........",
      "..........", "..........", "XXSX..SCS.", ".........."}},
    {"FourWithOneIntact",
     kSeparators,
     3,
     8,
     4,
     1,
     {"SSoSS.....", "..........", "SS~SS.....", "..........", "SSXSS.....", "..........",
      "XXXX......", "..........", "......SCS.", ".........."}},
    {"CursorCellCountsAsShip",
     kSeparators,
     7,
     8,
     3,
     2,
     {"SSoSS.....", "..........", "SS~SS.....", "..........", "SSXSS.....", "..........",
      "XXXX......", "..........", "XXSX......", ".........."}},
    {"FullRightColumn",
     kRightColumn,
     9,
     0,
     10,
     10,
     {"..........", ".......S..", "..........", "..........", ".......X..", "..........",
      "..........", "..........", "..........", ".........."}},
    {"CombOfFiftyFits", kComb, 0, 0, 50, 50, kAllWater},
    {"SnakeOfThirtyFits", kSnakeOfThirty, 0, 0, 30, 30, kAllWater},
};

class ShipWalkGroup : public WalkFixture, public ::testing::TestWithParam<GroupCase> {};

// However the walk remembers where it has been, the board must hold the same bytes once it
// returns.
TEST_P(ShipWalkGroup, CountModeGivesTheSizeAndChangesNothing) {
    const GroupCase& c = GetParam();
    Board board = boardOf(c.rows);
    const Board before = board;
    EXPECT_EQ(board.walkShip(c.startX, c.startY, WalkMode::Size), c.size);
    expectSameCells(board, before);
}

// The size may not depend on where the walk enters the group. This also gives longer paths than
// the listed start: from the foot of the comb's first tooth the path climbs 9 cells, goes 8 along
// the top and 8 down the last tooth, 25 in all and still below the limit.
TEST_P(ShipWalkGroup, EveryCellOfTheGroupGivesTheSameSize) {
    const GroupCase& c = GetParam();
    int groupCells = 0;
    for (int y = 0; y < kBoardSize; ++y) {
        for (int x = 0; x < kBoardSize; ++x) {
            const auto ux = static_cast<std::size_t>(x);
            const auto uy = static_cast<std::size_t>(y);
            // The group is what clearing takes away.
            if (c.rows[uy][ux] == c.afterClearing[uy][ux]) continue;
            ++groupCells;
            // A new board for each start keeps one walk from influencing the next.
            Board board = boardOf(c.rows);
            EXPECT_EQ(board.walkShip(x, y, WalkMode::Size), c.size)
                << "from (" << x << ", " << y << ")";
        }
    }
    // Checks the table rather than the walk: a mistyped drawing would otherwise look like a fault
    // in walkShip.
    EXPECT_EQ(groupCells, c.size) << "the case's rows disagree with its size";
}

// The return value is the number of cells removed. Comparing the full board afterwards also
// catches a neighbouring ship that was cleared by mistake.
TEST_P(ShipWalkGroup, ClearModeRemovesExactlyTheGroup) {
    const GroupCase& c = GetParam();
    Board board = boardOf(c.rows);
    EXPECT_EQ(board.walkShip(c.startX, c.startY, WalkMode::Clear), c.size);
    expectRows(board, c.afterClearing);
}

// The walk has to pass through hit segments without counting them. In XXSX from (3, 8) it starts
// on a hit, crosses to the S at x 2 and on to the left end, and returns 1.
TEST_P(ShipWalkGroup, IntactModeCountsOnlyIntactSegments) {
    const GroupCase& c = GetParam();
    Board board = boardOf(c.rows);
    const Board before = board;
    EXPECT_EQ(board.walkShip(c.startX, c.startY, WalkMode::IntactSegments), c.intact);
    expectSameCells(board, before);
}

TEST_P(ShipWalkGroup, UnknownModesGiveZeroAndChangeNothing) {
    const GroupCase& c = GetParam();
    // Mode 3 is missing because it is the marking mode, which does change the board; it has its
    // own cases below.
    for (int mode : {4, 5, 99, 255, -1}) {
        Board board = boardOf(c.rows);
        const Board before = board;
        EXPECT_EQ(board.walkShip(c.startX, c.startY, static_cast<WalkMode>(mode)), 0)
            << "mode " << mode;
        expectSameCells(board, before);
    }
}

// gtest needs the generated test names to be unique within a suite, so two cases of one table must
// not share a name.
INSTANTIATE_TEST_SUITE_P(Shapes, ShipWalkGroup, ::testing::ValuesIn(kGroupCases), CaseName{});

// ---------------------------------------------------------------------------
// Starting where there is no ship.

struct NoShipStart {
    const char* name;
    // These may lie outside the board; the last four cases start one step beyond each edge.
    int x;
    int y;
};
// Each start cell is surrounded by segments, so a walk that did not stop at
// once would find something.
constexpr BoardRows kSurroundedNonShips = {
    "..........",  //
    "..S.......",  //
    ".SoS......",  //
    "..S.......",  //
    "....S.....",  //
    "...S~S....",  //
    "....S..S..",  //
    "......S.S.",  //
    ".......S..",  //
    "..........",  //
};

// The three cells on the board are a miss, a splash and plain water, each with segments on all
// four sides. For the starts off the board, the walk must give up without using the coordinates as
// an index.
const NoShipStart kNoShipStarts[] = {
    {"Miss", 2, 2},
    {"Splash", 4, 5},
    {"Water", 7, 7},
    {"ColumnLeftOfTheBoard", -1, 2},
    {"ColumnRightOfTheBoard", 10, 5},
    {"RowAboveTheBoard", 2, -1},
    {"RowBelowTheBoard", 7, 10},
};

class ShipWalkNoShip : public WalkFixture, public ::testing::TestWithParam<NoShipStart> {};

// Marking is included here. From the miss at (2, 2), a walk that went on to the segment at (2, 1)
// would turn the water at (2, 0) into a miss, and the byte comparison would show it.
TEST_P(ShipWalkNoShip, GivesZeroInEveryModeAndChangesNothing) {
    const NoShipStart& c = GetParam();
    for (int mode : {0, 1, 2, 3, 4, -1}) {
        Board board = boardOf(kSurroundedNonShips);
        const Board before = board;
        EXPECT_EQ(board.walkShip(c.x, c.y, static_cast<WalkMode>(mode)), 0) << "mode " << mode;
        expectSameCells(board, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, ShipWalkNoShip, ::testing::ValuesIn(kNoShipStarts), CaseName{});

// Any value other than water, miss and splash is part of a ship, even
// values that no cell should ever hold.
TEST(ShipWalkValues, StrangeValuesJoinTheGroup) {
    // A plain TEST has no fixture, so the machine is created here and must live as long as the
    // walks below.
    FakeMachine machine;
    Board board(350, 20);
    board.set(3, 3, CELL_SHIP);
    // 0, 200 and 255 stand in one connected line with the ship at (3, 3): right to (5, 3), then
    // down to (5, 4).
    board.set(4, 3, 0);
    board.set(5, 3, 200);
    board.set(5, 4, 255);
    board.set(5, 5, CELL_MISS);  // ends the group below
    board.set(5, 6, CELL_SHIP);
    // The group is (3, 3), (4, 3), (5, 3) and (5, 4), hence 4.
    EXPECT_EQ(board.walkShip(3, 3, WalkMode::Size), 4);
    // Only (3, 3) holds CELL_SHIP; the odd values are walked through but do not count as intact.
    EXPECT_EQ(board.walkShip(5, 4, WalkMode::IntactSegments), 1);
    // Comes last because it destroys the group that the two counts above rely on.
    EXPECT_EQ(board.walkShip(4, 3, WalkMode::Clear), 4);
    for (int x : {3, 4, 5}) EXPECT_EQ(board.get(x, 3), CELL_WATER) << "x " << x;
    EXPECT_EQ(board.get(5, 4), CELL_WATER);
    // The miss and the ship behind it show that clearing stopped at the edge of the group.
    EXPECT_EQ(board.get(5, 5), CELL_MISS);
    EXPECT_EQ(board.get(5, 6), CELL_SHIP);
}

// ---------------------------------------------------------------------------
// Marking the water beside a sunk ship: its side neighbours only, since
// ships never touch side by side, while a corner may hold another ship.

struct MarkCase {
    // The same struct serves two tables: for whole ships the start may be any cell of the ship,
    // for markSurroundings it is the one cell whose sides are marked.
    const char* name;
    BoardRows rows;
    int startX;
    int startY;
    BoardRows after;
};
constexpr BoardRows kSunkTwoMidWater = {
    "..........", "..........", "..........", "..........", "....XX....",
    "..........", "..........", "..........", "..........", "..........",
};
// Two sunk cells have six side neighbours: two above, two below and one at each end. The four
// diagonal cells, such as (3, 3) and (6, 5), remain water.
constexpr BoardRows kSunkTwoMidWaterMarked = {
    "..........", "..........", "..........", "....oo....", "...oXXo...",
    "....oo....", "..........", "..........", "..........", "..........",
};

// The start is varied between ends, middles and bends because the marks must cover the whole ship
// from any of its cells. Only plain water turns into a miss: splashes, earlier misses and the
// segments of other ships keep their value, and sides that fall off the board are skipped.
const MarkCase kMarkCases[] = {
    {"SunkTwoFromItsLeftCell", kSunkTwoMidWater, 4, 4, kSunkTwoMidWaterMarked},
    {"SunkTwoFromItsRightCell", kSunkTwoMidWater, 5, 4, kSunkTwoMidWaterMarked},
    {"SunkTwoInTheTopLeftCorner",
     {"X.........", "X.........", "..........", "..........", "..........", "..........",
      "..........", "..........", "..........", ".........."},
     0,
     1,
     {"Xo........", "Xo........", "o.........", "..........", "..........", "..........",
      "..........", "..........", "..........", ".........."}},
    {"SunkTwoInTheBottomRightCorner",
     {"..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", ".........X", ".........X"},
     9,
     9,
     {"..........", "..........", "..........", "..........", "..........", "..........",
      "..........", ".........o", "........oX", "........oX"}},
    {"SunkThreeAlongTheBottomEdge",
     {"..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", "..........", "...XXX...."},
     4,
     9,
     {"..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", "...ooo....", "..oXXXo..."}},
    {"SunkLShapeAtTheTopEdge",
     {"XX........", ".X........", "..........", "..........", "..........", "..........",
      "..........", "..........", "..........", ".........."},
     1,
     1,
     {"XXo.......", "oXo.......", ".o........", "..........", "..........", "..........",
      "..........", "..........", "..........", ".........."}},
    {"SunkBentFiveLeavesEveryCornerUntried",
     {"..........", "..........", "..XXX.....", "....X.....", "....X.....", "..........",
      "..........", "..........", "..........", ".........."},
     2,
     2,
     {"..........", "..ooo.....", ".oXXXo....", "..ooXo....", "...oXo....", "....o.....",
      "..........", "..........", "..........", ".........."}},
    {"SunkBesideAnotherSunkShipAtACorner",
     {"..........", "..o.......", ".oXo......", ".oXo......", "..oX......", "...X......",
      "..........", "..........", "..........", ".........."},
     3,
     5,
     {"..........", "..o.......", ".oXo......", ".oXo......", "..oXo.....", "..oXo.....",
      "...o......", "..........", "..........", ".........."}},
    {"CornerSegmentOfAnotherShipIsLeft",
     {"..........", "..........", "..........", "..........", "....XX....", "......S...",
      "......S...", "..........", "..........", ".........."},
     4,
     4,
     {"..........", "..........", "..........", "....oo....", "...oXXo...", "....ooS...",
      "......S...", "..........", "..........", ".........."}},
    {"CornerTouchingShipIsNotWalked",
     {"..........", "..........", "..........", "......SS..", "....XX....", "..........",
      "..........", "..........", "..........", ".........."},
     5,
     4,
     {"..........", "..........", "..........", "....ooSS..", "...oXXo...", "....oo....",
      "..........", "..........", "..........", ".........."}},
    {"KnownCellsBesideStayAsTheyAre",
     {"..........", "..........", "..........", "....~.....", "....XX....", ".....o....",
      "..........", "..........", "..........", ".........."},
     4,
     4,
     {"..........", "..........", "..........", "....~o....", "...oXXo...", "....oo....",
      "..........", "..........", "..........", ".........."}},
    {"MissSeparatesWhatIsMarked",
     {"..........", "..........", "..........", "..........", "XXoXX.....", "..........",
      "..........", "..........", "..........", ".........."},
     0,
     4,
     {"..........", "..........", "..........", "oo........", "XXoXX.....", "oo........",
      "..........", "..........", "..........", ".........."}},
    {"StartOnTheCursorCell",
     {"..........", "..........", "..........", "..........", "....CX....", "..........",
      "..........", "..........", "..........", ".........."},
     4,
     4,
     {"..........", "..........", "..........", "....oo....", "...oCXo...", "....oo....",
      "..........", "..........", "..........", ".........."}},
};

class ShipWalkMarking : public WalkFixture, public ::testing::TestWithParam<MarkCase> {};

// Marking reports no count, so the return value is 0 even though the walk succeeded; the board is
// the real result.
TEST_P(ShipWalkMarking, MarksTheWaterBesideTheWholeShip) {
    const MarkCase& c = GetParam();
    Board board = boardOf(c.rows);
    EXPECT_EQ(board.walkShip(c.startX, c.startY, WalkMode::MarkSurroundings), 0);
    expectRows(board, c.after);
}

INSTANTIATE_TEST_SUITE_P(Ships, ShipWalkMarking, ::testing::ValuesIn(kMarkCases), CaseName{});

// ---------------------------------------------------------------------------
// The side neighbours of one cell.

const MarkCase kSurroundingCases[] = {
    {"CentreOfOpenWater",
     kAllWater,
     4,
     4,
     {"..........", "..........", "..........", "....o.....", "...o.o....", "....o.....",
      "..........", "..........", "..........", ".........."}},
    {"TopLeftCorner",
     kAllWater,
     0,
     0,
     {".o........", "o.........", "..........", "..........", "..........", "..........",
      "..........", "..........", "..........", ".........."}},
    {"BottomRightCorner",
     kAllWater,
     9,
     9,
     {"..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", ".........o", "........o."}},
    {"LeftEdge",
     kAllWater,
     0,
     5,
     {"..........", "..........", "..........", "..........", "o.........", ".o........",
      "o.........", "..........", "..........", ".........."}},
    {"TopEdge",
     kAllWater,
     5,
     0,
     {"....o.o...", ".....o....", "..........", "..........", "..........", "..........",
      "..........", "..........", "..........", ".........."}},
    {"OnlyWaterIsMarked",
     {"..........", "..........", "..........", "...SX~....", "...CSo....", ".....S....",
      "..........", "..........", "..........", ".........."},
     4,
     4,
     {"..........", "..........", "..........", "...SX~....", "...CSo....", "....oS....",
      "..........", "..........", "..........", ".........."}},
};

// These cases call markSurroundings directly, so a failure here points at the marking of a single
// cell and not at the search.
class ShipWalkSurroundings : public WalkFixture, public ::testing::TestWithParam<MarkCase> {};

TEST_P(ShipWalkSurroundings, MarksOnlyWaterAtTheSidesInsideTheBoard) {
    const MarkCase& c = GetParam();
    Board board = boardOf(c.rows);
    // The cell itself is neither checked nor changed: in the open water cases it is no ship, yet
    // its sides are marked and it stays water.
    board.markSurroundings(c.startX, c.startY);
    expectRows(board, c.after);
}

INSTANTIATE_TEST_SUITE_P(Cells, ShipWalkSurroundings, ::testing::ValuesIn(kSurroundingCases),
                         CaseName{});

// ---------------------------------------------------------------------------
// Overflow of the walk's stack: the path reaches its 31st cell.

// The snake of thirty with one more cell, (8, 4), at its end.
constexpr BoardRows kSnakeOfThirtyOne = {
    "SSSSSSSSSS",  //
    ".........S",  //
    "SSSSSSSSSS",  //
    "S.........",  //
    "SSSSSSSSS.",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
};

// All hundred cells are one group, so wherever the walk starts it meets the depth limit long
// before it has seen the whole board.
constexpr BoardRows kFullOfShips = {
    "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS",
    "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS",
};

// Hits and intact segments alternate but still form one group, so the path and the overflowing
// cell must be the same as on kFullOfShips.
constexpr BoardRows kFullMixed = {
    "SXSXSXSXSX", "XSXSXSXSXS", "SXSXSXSXSX", "XSXSXSXSXS", "SXSCSXSXSX",
    "XSXSXSXSXS", "SXSXSXSXSX", "XSXSXSXSXS", "SXSXSXSXSX", "XSXSXSXSXS",
};

struct WalkOutcome {
    // The defaults tell the two endings apart: after an overflow count is still -1, and after a
    // normal return exitStatus is still -1.
    bool ended = false;
    int exitStatus = -1;
    int count = -1;
};

// Turns the exception that stands for the end of the run into plain values. Only GameExit is
// caught; an EndlessWait passes through and reaches the test.
WalkOutcome walkCatchingTheEnd(Board& board, int x, int y, int mode) {
    WalkOutcome outcome;
    try {
        // If the walk throws, this assignment never happens and count keeps its -1.
        outcome.count = board.walkShip(x, y, static_cast<WalkMode>(mode));
    } catch (const GameExit& exit) {
        outcome.ended = true;
        outcome.exitStatus = exit.status;
    }
    return outcome;
}

// Fake time that gives up on a wait which would never end.
struct EndlessWait {};
// Wraps the fake clock and puts a limit on it. Only reading the time can raise EndlessWait;
// sleeping is passed on, so the wait is broken off at the next look at the clock.
class WatchdogClock final : public ClockSurface {
  public:
    // The limit is counted from the inner clock's time at construction, not from zero.
    WatchdogClock(FakeClock& inner, std::uint64_t budgetMs)
        : inner_(inner), limitMs_(inner.nowMs() + budgetMs) {}
    std::uint64_t nowMs() override {
        const std::uint64_t now = inner_.nowMs();
        // Reading exactly the limit is still allowed; one millisecond more throws.
        if (now > limitMs_) throw EndlessWait{};
        return now;
    }
    void sleepMs(int delayMs) override { inner_.sleepMs(delayMs); }

  private:
    // Held by reference, so the fake clock must outlive this object.
    FakeClock& inner_;
    std::uint64_t limitMs_;
};

class StackOverflowFixture : public WalkFixture {
  protected:
    // The order of construction matters here: the base class with its machine comes first, then
    // the watchdog member, and only then this body, so the address stored in surfaces() belongs to
    // a finished object.
    StackOverflowFixture() {
        // The overflow serves the line; a test that got it wrong fails
        // instead of waiting for ever.
        surfaces().clock = &watchdog;
        machine.enterGraphics();
    }

    // Checks the parts common to each overflow: the run ended with status 0, the report names the
    // given cell, and the exit is the last thing in the transcript.
    void expectEndedAt(const WalkOutcome& outcome, int x, int y) {
        EXPECT_TRUE(outcome.ended) << "the walk returned " << outcome.count;
        EXPECT_EQ(outcome.exitStatus, 0);
        EXPECT_TRUE(machine.transcript.has(overflowStatus(x, y)))
            << ::testing::PrintToString(machine.transcript.lines);
        // Calling back() on an empty list is undefined, hence the ASSERT. It leaves only this
        // helper; the calling test carries on.
        ASSERT_FALSE(machine.transcript.lines.empty());
        EXPECT_EQ(machine.transcript.lines.back(), "exit 0");
    }

    // Bytes from the other station, waiting to be read here.
    void arrive(const std::string& wire) { machine.cable.endA().deliver(wire); }

    // Ten minutes of fake time, 600000 ms, which costs no real waiting.
    WatchdogClock watchdog{machine.clock, 10 * 60 * 1000};
};

struct OverflowCase {
    const char* name;
    BoardRows rows;
    int startX;
    int startY;
    // A plain int, so that a mode without a WalkMode name can be listed as well.
    int mode;
    int overflowX;  // the 31st cell of the search path
    int overflowY;
};
// The expected cells fix the order in which sides are tried: left, right, down, up. From (9, 9)
// the walk goes left along row 9, up and right along row 8, up and left along row 7, which makes
// 30 cells, and the next step up is (0, 6). Changing that order in walkShip moves most of these
// cells. The mode makes no difference, since the depth of the path alone decides.
const OverflowCase kOverflowCases[] = {
    // Right along row 0, down to row 2, left along it, down to row 4 and
    // right again: (8, 4) is the 31st cell.
    {"SnakeFromItsHeadCounting", kSnakeOfThirtyOne, 0, 0, 0, 8, 4},
    {"SnakeFromItsHeadClearing", kSnakeOfThirtyOne, 0, 0, 1, 8, 4},
    {"SnakeFromItsHeadCountingIntact", kSnakeOfThirtyOne, 0, 0, 2, 8, 4},
    {"SnakeFromItsHeadMarking", kSnakeOfThirtyOne, 0, 0, 3, 8, 4},
    {"SnakeFromItsHeadInAnUnknownMode", kSnakeOfThirtyOne, 0, 0, 4, 8, 4},
    // Back the other way the path ends at the head, (0, 0).
    {"SnakeFromItsTail", kSnakeOfThirtyOne, 8, 4, 3, 0, 0},
    // A full board: rows 0 to 2 in a snake, then down to (9, 3).
    {"FullBoardFromTopLeft", kFullOfShips, 0, 0, 3, 9, 3},
    // Left to (0, 5), down, right along row 6, down, left along row 7,
    // down and right to (4, 8).
    {"FullBoardFromTheMiddle", kFullOfShips, 5, 5, 3, 4, 8},
    {"FullBoardFromBottomRight", kFullOfShips, 9, 9, 0, 0, 6},
    {"FullMixedBoardFromTopLeft", kFullMixed, 0, 0, 2, 9, 3},
    {"FullMixedBoardFromTheMiddle", kFullMixed, 5, 5, 1, 4, 8},
};

class StackOverflowPath : public StackOverflowFixture,
                          public ::testing::TestWithParam<OverflowCase> {};

// Follows one overflow through all its traces: the exit, the status line, the single frame to the
// other station and the text left in rxBuffer.
TEST_P(StackOverflowPath, EndsTheRunNamingThe31stCell) {
    const OverflowCase& c = GetParam();
    fillBoard(targetBoard, c.rows);
    machine.keyboard.type("x");  // the line service returns at once
    const WalkOutcome outcome = walkCatchingTheEnd(targetBoard, c.startX, c.startY, c.mode);
    expectEndedAt(outcome, c.overflowX, c.overflowY);
    EXPECT_EQ(machine.takeSent(), kStackErrorFrame);
    const std::string shown =
        "PILHAXY:Stack overflow ao empilhar x: " + std::to_string(c.overflowX) +
        " y: " + std::to_string(c.overflowY) + " !";
    // The buffer holds the report without the leading "status 10 10 " that the transcript line
    // has.
    EXPECT_STREQ(rxBuffer, shown.c_str());
}

INSTANTIATE_TEST_SUITE_P(Paths, StackOverflowPath, ::testing::ValuesIn(kOverflowCases), CaseName{});

class StackOverflow : public StackOverflowFixture, public ::testing::Test {};

// The lower side of the limit: thirty cells deep must pass without a trace, while the same snake
// with one more cell ends the run.
TEST_F(StackOverflow, APathOfThirtyStillFitsInEveryMode) {
    machine.keyboard.type("x");
    for (int mode : {0, 1, 2, 3, 4}) {
        // Refilled for each mode, because clearing empties the board and marking adds misses.
        fillBoard(targetBoard, kSnakeOfThirty);
        const WalkOutcome outcome = walkCatchingTheEnd(targetBoard, 0, 0, mode);
        EXPECT_FALSE(outcome.ended) << "mode " << mode;
        // Each of the thirty cells is intact, so size, clearing and intact count all give 30;
        // marking and the unknown mode give 0.
        EXPECT_EQ(outcome.count, mode <= 2 ? 30 : 0) << "mode " << mode;
    }
    // No status line and nothing sent: the walks must not have entered the overflow report at all.
    EXPECT_TRUE(machine.transcript.lines.empty())
        << ::testing::PrintToString(machine.transcript.lines);
    EXPECT_EQ(machine.takeSent(), "");
}

TEST_F(StackOverflow, ServesOneMessageBeforeTellingTheOtherStation) {
    fillBoard(targetBoard, kSnakeOfThirtyOne);
    // No key is typed in this test, so the message has to end the wait; otherwise the watchdog
    // throws.
    arrive("MENSAGE ola#MENSAGE ola#*");
    const WalkOutcome outcome = walkCatchingTheEnd(targetBoard, 0, 0, 3);
    expectEndedAt(outcome, 8, 4);
    // The status comes first, then the message is acted on, then the end.
    const auto& lines = machine.transcript.lines;
    const auto status = std::find(lines.begin(), lines.end(), overflowStatus(8, 4));
    const auto chat = std::find(lines.begin(), lines.end(), "log 10 <other> ola");
    // Needed before the comparison below: a missing chat line would give the end position, which
    // counts as later than any status line.
    ASSERT_NE(chat, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_LT(status, chat);
    // Having served a message does not replace the error frame: it is still sent, and only once.
    EXPECT_EQ(machine.takeSent(), kStackErrorFrame);
}

// Under test the end of a run is unwound, not final: whatever the report
// remembers while it runs must not leak into the next one.
TEST_F(StackOverflow, ALaterOverflowServesTheLineAgain) {
    fillBoard(targetBoard, kSnakeOfThirtyOne);
    // The first overflow gets out of the line service by this key, the second one by a message.
    machine.keyboard.type("x");
    expectEndedAt(walkCatchingTheEnd(targetBoard, 0, 0, 0), 8, 4);
    EXPECT_EQ(machine.takeSent(), kStackErrorFrame);

    // Without this a leftover key could end the second wait and the message might never be read.
    machine.keyboard.keys.clear();
    // Otherwise the checks for the second run could be satisfied by lines from the first.
    machine.transcript.lines.clear();
    arrive("MENSAGE de novo#MENSAGE de novo#*");
    // The board is not refilled: counting leaves it as it was even when the walk overflows, so the
    // same path ends at the same cell.
    expectEndedAt(walkCatchingTheEnd(targetBoard, 0, 0, 0), 8, 4);
    // The logged message proves that the line was really served again and that the report did not
    // take itself for a nested one.
    EXPECT_TRUE(machine.transcript.has("log 10 <other> de novo"))
        << ::testing::PrintToString(machine.transcript.lines);
    EXPECT_EQ(machine.takeSent(), kStackErrorFrame);
}

// A sinking report that arrives while the overflow serves the line walks
// the same group again from the cursor and overflows again: that one ends
// the run at once instead of serving the line a second time.
TEST_F(StackOverflow, AnOverflowInsideTheLineServiceEndsTheRunAtOnce) {
    fillBoard(targetBoard, kSnakeOfThirtyOne);  // cursor on (0, 0)
    arrive("AFUN Afundou um barco de 5 canos.#AFUN Afundou um barco de 5 canos.#*");
    WalkOutcome outcome;
    // The nested overflow ends the run with the same GameExit, which walkCatchingTheEnd already
    // handles. Only a second wait on the line can arrive here as EndlessWait.
    try {
        outcome = walkCatchingTheEnd(targetBoard, 0, 0, 3);
    } catch (const EndlessWait&) {
        FAIL() << "the nested overflow waited for the line again";
    }
    expectEndedAt(outcome, 8, 4);
    // Two reports, and after them only the closing lines: both boards and
    // the exit.
    const auto& lines = machine.transcript.lines;
    // Two status lines, two lines for the boards and the exit make 5. The board lines at 2 and 3
    // are counted but not compared. The size is asserted first because the indexes below depend on
    // it.
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], overflowStatus(8, 4));
    EXPECT_EQ(lines[1], overflowStatus(8, 4));
    EXPECT_EQ(lines[4], "exit 0");
    // Two overflows but one frame: the nested end cuts off the outer report, so the other station
    // is told once.
    EXPECT_EQ(machine.takeSent(), kStackErrorFrame);
}

// Whatever the cells hold, a walk either returns or ends the run through
// the overflow; it never reads or writes outside its own storage.
struct HostileFill {
    const char* name;
    // Written straight into the cells, so it need not be one of the CELL_ constants.
    std::uint8_t value;
};
// None of these is water, miss or splash, so a board filled with any of them is a single group of
// a hundred cells.
const HostileFill kHostileFills[] = {
    {"Zero", 0},       {"Hit", CELL_HIT}, {"Ship", CELL_SHIP}, {"Cursor", CELL_CURSOR},
    {"Value200", 200}, {"Value255", 255},
};

class StackOverflowHostile : public StackOverflowFixture,
                             public ::testing::TestWithParam<HostileFill> {};

// Where the path ends may depend only on which cells are ship-like, not on their exact value.
TEST_P(StackOverflowHostile, UniformBoardOverflowsWhereAShipBoardWould) {
    // The same paths as on a board full of ships.
    struct PathEnd {
        int startX, startY, overflowX, overflowY;
    };
    // The same ends as in the full board cases above: for example, 6 cells left along row 5, 10
    // along row 6, 10 along row 7 and 5 along row 8 make 31, ending at (4, 8).
    const PathEnd paths[] = {{0, 0, 9, 3}, {5, 5, 4, 8}, {9, 9, 0, 6}};
    // Typed once for all fifteen walks, three starts in five modes, so the key has to stay waiting
    // between them.
    machine.keyboard.type("x");
    for (const PathEnd& path : paths) {
        for (int mode : {0, 1, 2, 3, 4}) {
            // Failures are raised inside expectEndedAt, so without the trace the output would not
            // say which start and mode they belong to.
            SCOPED_TRACE("from (" + std::to_string(path.startX) + ", " +
                         std::to_string(path.startY) + ") mode " + std::to_string(mode));
            // Refilled each time, since a clearing or marking walk may already have changed cells
            // before it overflowed.
            std::memset(targetBoard.cells, GetParam().value, sizeof targetBoard.cells);
            // Keeps a status line from an earlier walk to the same cell from passing for this one.
            machine.transcript.lines.clear();
            expectEndedAt(walkCatchingTheEnd(targetBoard, path.startX, path.startY, mode),
                          path.overflowX, path.overflowY);
            EXPECT_EQ(machine.takeSent(), kStackErrorFrame);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, StackOverflowHostile, ::testing::ValuesIn(kHostileFills),
                         CaseName{});

// Compares the modes with each other instead of with drawn results: for each start that does not
// overflow, size, clearing and marking must agree on the same group.
TEST_F(StackOverflow, ScrambledBoardsEitherReturnOrEndCleanly) {
    machine.keyboard.type("x");
    const std::uint8_t waterLike[] = {CELL_WATER, CELL_MISS, CELL_SPLASH};
    // A fixed seed gives the same twelve boards in each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed]() {
        // Unsigned arithmetic wraps at 32 bits, which is defined and part of how this generator
        // works. The byte is taken from bits 16 to 23 because the lowest bits repeat after a short
        // cycle.
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    int ended = 0;
    int returned = 0;
    for (int round = 0; round < 12; ++round) {
        Board scrambled(350, 20);
        // Runs from 20 in the first round to 75 in the last.
        const int waterShare = 20 + 5 * round;  // percent, from crowded to sparse
        for (auto& cell : scrambled.cells) {
            const std::uint8_t draw = next();
            // The share is approximate: a draw goes up to 255, so at 20 the values 0 to 19, 100 to
            // 119 and 200 to 219 qualify, 60 of 256 or about 23 percent. The other cells take any
            // byte, which can by chance be a water value too.
            cell = (draw % 100 < waterShare) ? waterLike[draw % 3] : next();
        }
        for (int x = 0; x < kBoardSize; ++x) {
            for (int y = 0; y < kBoardSize; ++y) {
                targetBoard = scrambled;
                const WalkOutcome counted = walkCatchingTheEnd(targetBoard, x, y, 0);
                if (counted.ended) {
                    ++ended;
                    ASSERT_EQ(counted.exitStatus, 0);
                    // The other modes follow the same path and would overflow as well, so there is
                    // nothing left to compare for this start.
                    continue;
                }
                ++returned;
                // The board has a hundred cells, so a larger count would mean that a cell was
                // visited twice.
                ASSERT_LE(counted.count, 100);
                // Clearing takes away exactly the counted cells.
                targetBoard = scrambled;
                // Called without the catching helper: the counting walk returned from this start,
                // so an exit here is an error and the exception fails the test.
                ASSERT_EQ(targetBoard.walkShip(x, y, WalkMode::Clear), counted.count);
                int cleared = 0;
                for (int i = 0; i < kBoardSize * kBoardSize; ++i) {
                    // A cell of the group is never water beforehand and is water once cleared, so
                    // each cleared cell shows up as a difference.
                    if (targetBoard.cells[i] != scrambled.cells[i]) ++cleared;
                }
                ASSERT_EQ(cleared, counted.count) << "from (" << x << ", " << y << ")";
                targetBoard = scrambled;
                ASSERT_EQ(targetBoard.walkShip(x, y, WalkMode::MarkSurroundings), 0);
            }
        }
    }
    // The rounds run from boards where every walk overflows to boards of
    // small groups: both ways out must have been taken.
    EXPECT_GT(ended, 0);
    // Together with the check above, this keeps the test from passing on boards that exercise only
    // one of the two endings.
    EXPECT_GT(returned, 0);
}

}  // namespace
