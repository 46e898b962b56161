/*
 * Checks the board in two ways: by drawing it and reading pixels back, and by working on its cells
 * directly. The drawing tests build a board at a chosen origin, call draw() and then probe
 * coordinates worked out from a 25-pixel cell pitch. The remaining tests cover out-of-range
 * access, value search and conversion to and from text rows.
 */
#include "board/board.h"

#include <gtest/gtest.h>

#include <cstring>

#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "testing/board_rows.h"
#include "tests/support/drawing_test.h"
#include "tests/support/test_cases.h"

namespace {

class BoardDrawing : public DrawingTest {
  protected:
    // Whether any pixel of the 8x8 cell at (x, y) is set in `colour`.
    bool glyphAt(int x, int y, int colour) const {
        // Stops at the first match, so a single pixel is enough: this shows that something was
        // drawn in the cell, not which character.
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column)
                if (pixel(x + column, y + row) == colour) return true;
        return false;
    }
};

TEST_F(BoardDrawing, NewBoardIsBlueSquaresInALightBlueGrid) {
    Board board(40, 20);
    board.draw();
    // Ten cells need eleven lines, hence <=: the last ones fall at x = 40 + 250 = 290 and y = 20 +
    // 250 = 270. The fixed coordinate 100 lies between grid lines in both directions, so each
    // probe hits only the line under test.
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(pixel(40 + 25 * i, 100), 9) << "vertical grid line " << i;
        EXPECT_EQ(pixel(100, 20 + 25 * i), 9) << "horizontal grid line " << i;
    }
    // A cell's interior is the 24 pixels between two lines: 41 to 64 across and 21 to 44 down for
    // the first cell.
    EXPECT_EQ(pixel(41, 21), 1);
    EXPECT_EQ(pixel(64, 44), 1);
    EXPECT_EQ(pixel(289, 269), 1);
    EXPECT_EQ(pixel(291, 271), 0) << "nothing beyond the last border";
}

TEST_F(BoardDrawing, LabelsStandLeftAndBelowInLightBlue) {
    Board board(350, 20);
    board.draw();
    for (int row = 0; row < 10; ++row) {
        EXPECT_TRUE(glyphAt(339, 28 + 25 * row, 9)) << "letter of row " << row;
    }
    for (int column = 0; column < 10; ++column) {
        EXPECT_TRUE(glyphAt(358 + 25 * column, 277, 9)) << "digit of column " << column;
    }
    // The digit row starts at 277: nothing of it at 276.
    for (int x = 350; x < 600; ++x) ASSERT_EQ(pixel(x, 276), 0);
}

TEST_F(BoardDrawing, StorageRunsColumnByColumn) {
    Board board(40, 20);
    board.set(2, 7, CELL_SHIP);
    // The column is the major index: 2 * 10 + 7 = 27.
    EXPECT_EQ(board.cells[27], CELL_SHIP);
    board.draw();
    // third column from the left, eighth row from the top
    EXPECT_EQ(pixel(40 + 50 + 12, 20 + 175 + 12), CELL_SHIP);
    // The mirrored cell (7, 2) must stay water, which catches a draw() that swaps column and row.
    EXPECT_EQ(pixel(40 + 175 + 12, 20 + 50 + 12), CELL_WATER);
}

TEST_F(BoardDrawing, MissCellShowsAsOneSolidLightBlueSquare) {
    Board board(40, 20);
    board.set(0, 0, CELL_MISS);
    board.draw();
    EXPECT_EQ(pixel(52, 32), 9);
    EXPECT_EQ(pixel(40, 20), 9);
}

struct OutOfRange {
    const char* name;
    int x;
    int y;
};

class BoardBounds : public ::testing::TestWithParam<OutOfRange> {};

TEST_P(BoardBounds, SetOutsideChangesNothingAndGetGivesWater) {
    Board board(40, 20);
    Board before = board;
    board.set(GetParam().x, GetParam().y, CELL_SHIP);
    EXPECT_EQ(0, std::memcmp(board.cells, before.cells, sizeof board.cells));
    EXPECT_EQ(board.get(GetParam().x, GetParam().y), CELL_WATER);
}

// Each coordinate needs its own range check. With column-major storage, (0, 10) gives index 10 and
// (5, -1) gives 49, both inside the array but belonging to other cells.
INSTANTIATE_TEST_SUITE_P(Cells, BoardBounds,
                         ::testing::Values(OutOfRange{"ColumnTen", 10, 0},
                                           OutOfRange{"RowTen", 0, 10},
                                           OutOfRange{"NegativeColumn", -1, 5},
                                           OutOfRange{"NegativeRow", 5, -1},
                                           OutOfRange{"FarAway", 300, -300}),
                         CaseName{});

TEST(Board, ContainsFindsOnlyValuesPresent) {
    Board board(40, 20);
    EXPECT_EQ(board.contains(CELL_WATER), 1);
    for (std::uint8_t value : {CELL_HIT, CELL_MISS, CELL_SHIP, CELL_SPLASH, CELL_CURSOR}) {
        // The cast makes a failure print a number, since a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(board.contains(value), 0) << int(value);
    }
    board.set(9, 9, CELL_SHIP);
    EXPECT_EQ(board.contains(CELL_SHIP), 1);
}

TEST(Board, ReadableRowsRoundTrip) {
    Board board(40, 20);
    const BoardRows rows = {"S.........", ".X........", "..o.......", "...~......", "....C.....",
                            "..........", "..........", "..........", "..........", ".........S"};
    fillBoard(board, rows);
    EXPECT_EQ(board.get(0, 0), CELL_SHIP);
    EXPECT_EQ(board.get(1, 1), CELL_HIT);
    EXPECT_EQ(board.get(9, 9), CELL_SHIP);
    // Converting back also compares the cells not checked singly above, including the '~' and 'C'
    // ones.
    auto back = boardRows(board);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(back[static_cast<std::size_t>(y)], rows[static_cast<std::size_t>(y)]);
}

}  // namespace
