// The salvo look's pictures, read back pixel by pixel: the cursor as a
// frame over every kind of cell, sunk ships on both boards, the titles over
// the boards; and the design look's, which stay as they always were.
#include "game/look.h"

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/cell_looks.h"
#include "game/board_view.h"
#include "game/dispatcher.h"
#include "game/game_state.h"
#include "game/shots.h"
#include "game/steer_cursor.h"
#include "screen/font.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/keys.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "tests/support/drawing_test.h"
#include "tests/support/prompted_game_test.h"
#include "tests/support/test_cases.h"

namespace {

// The result is a palette number. The tests compare it directly with CELL_ values, because a plain
// cell is filled with the colour whose number is its value.
int pixelAt(int x, int y) {
    return screenBuffer().at(x, y);
}

// A cell's top-left corner (its grid lines') on the screen.
struct CellCorner {
    int left;
    int top;
};
// Cells share their grid lines: the pixel at left + kCellPitch already belongs to the next cell's
// corner. A cell's own pixels therefore run from left + 1 to left + kCellPitch - 1.
CellCorner cornerOf(const Board& board, int x, int y) {
    return {board.originX + kCellPitch * x, board.originY + kCellPitch * y};
}

// --- the cursor ---------------------------------------------------------------

struct FrameCase {
    const char* name;
    char symbol;       // the cell under the cursor, as a board row writes it
    bool sunk;         // the cell is a segment of a sunk ship
    // For a cell that is not sunk this is the cell's own value read as a colour. A sunk segment
    // shows the fill colour instead, although its value is still that of a hit.
    int insideColour;  // what shows inside the frame
};

// On the target board a hit is kept as a ship cell, so OverAHit and OverASunkSegment both write
// 'S'. Only the sunk flag tells them apart, which shows that the picture depends on more than the
// cell's value.
const FrameCase kFrameCases[] = {
    {"OverWater", '.', false, CELL_WATER},   {"OverAMiss", 'o', false, CELL_MISS},
    {"OverAHit", 'S', false, CELL_SHIP},     {"OverASplash", '~', false, CELL_SPLASH},
    {"OverAHitAgain", 'X', false, CELL_HIT}, {"OverASunkSegment", 'S', true, kSunkFillColour},
};

class CursorFrame : public PromptedGameTest, public ::testing::WithParamInterface<FrameCase> {};

// The four sides' middle pixels at the frame's two insets, and the grid.
struct FramePixels {
    // First index: inset minus one. Second index: left, right, top, bottom.
    int sides[2][4] = {};
    // No pixel or cell holds -1, so a sample that was never taken cannot pass for a real colour.
    int inside = -1;
    int grid = -1;
    int cell = -1;
};

// Must run while the state of interest is on the screen, since it copies numbers out and keeps no
// picture. The cell's value is read along with the pixels, so a test can tell a change of look
// from a change of the board.
FramePixels framePixels(const Board& board, int x, int y) {
    const CellCorner c = cornerOf(board, x, y);
    FramePixels seen;
    for (int inset = 1; inset <= 2; ++inset) {
        seen.sides[inset - 1][0] = pixelAt(c.left + inset, c.top + 12);
        // Measured back from the next cell's grid line, so that inset 1 is the outermost pixel of
        // this cell on the right, as left + 1 is on the left.
        seen.sides[inset - 1][1] = pixelAt(c.left + kCellPitch - inset, c.top + 12);
        seen.sides[inset - 1][2] = pixelAt(c.left + 12, c.top + inset);
        seen.sides[inset - 1][3] = pixelAt(c.left + 12, c.top + kCellPitch - inset);
    }
    // Three pixels in is the first column past a frame two pixels thick, so it shows the cell and
    // not the frame.
    seen.inside = pixelAt(c.left + 3, c.top + 12);
    seen.grid = pixelAt(c.left, c.top + 12);
    seen.cell = board.get(x, y);
    return seen;
}

TEST_P(CursorFrame, IsAWhiteFrameOverTheCellsOwnLookWhileAKeyIsAwaited) {
    const FrameCase& c = GetParam();
    BoardRows rows = {"..........", "..........", "..........", "..........", "..........",
                      "..........", "..........", "..........", "..........", ".........."};
    std::string row5 = "..........";
    // Rows are indexed by y and characters by x, so this is the cell (4, 5) that the cursor is put
    // on below.
    row5[4] = c.symbol;
    rows[5] = row5.c_str();
    fillBoard(targetBoard, rows);
    const std::uint8_t value = targetBoard.get(4, 5);
    // The sunk marks run column by column, x * kBoardSize + y. With ten cells a side, (4, 5) is
    // entry 45; swapping the two would mark (5, 4) and leave the cell under test plain.
    if (c.sunk) theGame.targetSunk.cells[4 * kBoardSize + 5] = true;
    targetBoard.curX = 4;
    targetBoard.curY = 5;
    FramePixels waiting;
    // Registered before steerCursor is called, because that call does not return until it has its
    // key. The callback samples the screen during the wait, and the Enter then lets the call
    // finish.
    whenWaiting([&] { waiting = framePixels(targetBoard, 4, 5); }, "\r");
    EXPECT_EQ(steerCursor(targetBoard), kEnter);
    for (int inset = 0; inset < 2; ++inset) {
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(waiting.sides[inset][side], kCursorFrameColour)
                << "inset " << inset + 1 << ", side " << side;
        }
    }
    EXPECT_EQ(waiting.inside, c.insideColour) << "the cell shows inside the frame";
    // Grid lines are drawn in the colour numbered CELL_MISS, so over a miss the grid and the
    // inside have the same colour.
    EXPECT_EQ(waiting.grid, CELL_MISS) << "the grid line stays";
    EXPECT_EQ(waiting.cell, value) << "the cell keeps its value under the cursor";
    const FramePixels after = framePixels(targetBoard, 4, 5);
    // The outermost left pixel is enough here: it was frame colour during the wait and must be
    // back to the cell's look, which for a sunk segment means the fill reaches the cell's edge.
    EXPECT_EQ(after.sides[0][0], c.insideColour) << "the frame goes with the key";
    EXPECT_EQ(targetBoard.get(4, 5), value);
}

INSTANTIATE_TEST_SUITE_P(Cells, CursorFrame, ::testing::ValuesIn(kFrameCases), CaseName{});

class CursorLook : public PromptedGameTest {};

// Two samples stand for the whole frame: the left side at inset 1 and the bottom side at inset 2,
// so both thicknesses are covered. An intact ship on the own board shows in its plain colour.
TEST_F(CursorLook, PlacingOnTheOwnBoardShowsTheSegmentInsideTheFrame) {
    fillBoard(ownBoard, {"..S.......", "..........", "..........", "..........", "..........",
                         "..........", "..........", "..........", "..........", ".........."});
    ownBoard.curX = 2;
    ownBoard.curY = 0;
    FramePixels waiting;
    whenWaiting([&] { waiting = framePixels(ownBoard, 2, 0); }, "\r");
    EXPECT_EQ(steerCursor(ownBoard), kEnter);
    EXPECT_EQ(waiting.sides[0][0], kCursorFrameColour);
    EXPECT_EQ(waiting.sides[1][3], kCursorFrameColour);
    EXPECT_EQ(waiting.inside, CELL_SHIP);
    EXPECT_EQ(waiting.cell, CELL_SHIP);
}

// In this look the cursor is a cell value and not a frame: during the wait the board itself holds
// CELL_CURSOR, where the frame look leaves the value alone. Code that reads the board while a key
// is awaited sees that difference.
TEST_F(CursorLook, TheDesignLookPaintsTheWholeCellWhite) {
    setLook(Look::Design);
    fillBoard(targetBoard, {"..........", "..........", "..........", "..........", "..........",
                            "....S.....", "..........", "..........", "..........", ".........."});
    targetBoard.curX = 4;
    targetBoard.curY = 5;
    FramePixels waiting;
    // Sampled apart because FramePixels has no middle pixel; together with the inside sample it
    // shows the cell filled and not merely framed.
    int centre = -1;
    const CellCorner c = cornerOf(targetBoard, 4, 5);
    whenWaiting(
        [&] {
            waiting = framePixels(targetBoard, 4, 5);
            centre = pixelAt(c.left + 12, c.top + 12);
        },
        "\r");
    EXPECT_EQ(steerCursor(targetBoard), kEnter);
    EXPECT_EQ(waiting.inside, CELL_CURSOR);
    EXPECT_EQ(centre, CELL_CURSOR);
    EXPECT_EQ(waiting.cell, CELL_CURSOR);
}

// --- sunk ships -----------------------------------------------------------------

enum class Side { Target, Own };

struct SunkCase {
    const char* name;
    Look look;
    Side side;
    int centre;  // the middle pixel of a sunk segment
    // Taken 3 pixels in at middle height, while the cross passes through the middle at 12, 12.
    int inside;  // a pixel of it off the cross
};

// In the design look both samples are the same colour, and the same as a hit on a ship afloat:
// CELL_SHIP on the target board, CELL_HIT on the own one. Sinking changes the picture only in the
// salvo look.
const SunkCase kSunkCases[] = {
    {"TargetSalvo", Look::Salvo, Side::Target, kSunkCrossColour, kSunkFillColour},
    {"TargetDesign", Look::Design, Side::Target, CELL_SHIP, CELL_SHIP},
    {"OwnSalvo", Look::Salvo, Side::Own, kSunkCrossColour, kSunkFillColour},
    {"OwnDesign", Look::Design, Side::Own, CELL_HIT, CELL_HIT},
};

class SunkLook : public DrawingTest, public ::testing::WithParamInterface<SunkCase> {};

TEST_P(SunkLook, SunkSegmentsLookApartFromHitsAfloatAndTheCellsKeepTheirValues) {
    const SunkCase& c = GetParam();
    setLook(c.look);
    // A two-ship sinks at (4, 2) and (5, 2); (8, 8) is a hit on a ship
    // still afloat.
    Board* board = nullptr;
    // The two sides reach the sunk state by different ways: on the target board the other
    // station's report tells it, on the own board the landing shot finds it.
    if (c.side == Side::Target) {
        board = &targetBoard;
        fillBoard(targetBoard,
                  {"..........", "..........", "....SS....", "..........", "..........",
                   "..........", "..........", "..........", "........S.", ".........."});
        targetBoard.curX = 5;
        targetBoard.curY = 2;
        char report[] = "Afundou um barco de 2 canos.";
        showSunkReport(5, 2, 2, report);
    } else {
        board = &ownBoard;
        // (4, 2) is already hit, so the shot at (5, 2) takes the ship's last intact segment. The
        // hit at (8, 8) still has intact neighbours and must not count as sunk.
        fillBoard(ownBoard, {"..........", "..........", "....XS....", "..........", "..........",
                             "..........", "..........", "........SS", "........XS", ".........."});
        turnPhase = TurnPhase::Receiving;
        ASSERT_TRUE(landShot(5, 2).has_value());
    }
    const auto rows = boardRows(*board);
    // A sinking on the target board also marks the water around the ship as misses, here (3, 2)
    // and (6, 2). The own board gets no such marks, only the second hit.
    EXPECT_EQ(rows[2], c.side == Side::Target ? "...oSSo..." : "....XX....")
        << "the cells hold what the line dealt in";
    // Both columns are checked because the segment hit earlier must change its look too, not just
    // the one hit last.
    for (int x : {4, 5}) {
        const CellCorner corner = cornerOf(*board, x, 2);
        EXPECT_EQ(pixelAt(corner.left + 12, corner.top + 12), c.centre) << "column " << x;
        EXPECT_EQ(pixelAt(corner.left + 3, corner.top + 12), c.inside) << "column " << x;
        EXPECT_EQ(pixelAt(corner.left, corner.top + 12), CELL_MISS) << "the grid line stays";
    }
    const CellCorner afloat = cornerOf(*board, 8, 8);
    const int afloatColour = c.side == Side::Target ? CELL_SHIP : CELL_HIT;
    // The control: the middle and the off-cross pixel are both the plain hit colour, so there is
    // neither cross nor fill.
    EXPECT_EQ(pixelAt(afloat.left + 12, afloat.top + 12), afloatColour);
    EXPECT_EQ(pixelAt(afloat.left + 3, afloat.top + 12), afloatColour);
}

INSTANTIATE_TEST_SUITE_P(Boards, SunkLook, ::testing::ValuesIn(kSunkCases), CaseName{});

// Clearing the screen removes the pixels painted at the report, so the cross seen afterwards must
// come from the recorded sunk marks, which showBoard has to consult.
TEST_F(DrawingTest, SunkSegmentsStayMarkedWhenTheBoardIsDrawnAgain) {
    fillBoard(targetBoard, {"S.........", "..........", "..........", "..........", "..........",
                            "..........", "..........", "..........", "..........", ".........."});
    char report[] = "Afundou um barco de 1 canos.";
    showSunkReport(0, 0, 1, report);
    cleardevice();
    showBoard(targetBoard);
    EXPECT_EQ(pixelAt(kTargetBoardX + 12, kTargetBoardY + 12), kSunkCrossColour);
    EXPECT_EQ(pixelAt(kTargetBoardX + 3, kTargetBoardY + 12), kSunkFillColour);
    // Indexed by ship length. Checked after the redraw, so drawing the board again must not count
    // the ship a second time.
    EXPECT_EQ(theGame.targetSunk.ofSize[1], 1);
}

// --- titles ---------------------------------------------------------------------

struct TitleCase {
    const char* name;
    const char* text;  // code page 860
    // A board is 250 pixels wide. With 8-pixel glyphs, 11 characters leave (250 - 88) / 2 = 81
    // pixels on the left, and 16 characters leave 61.
    int left;          // centred over its board
};

const TitleCase kTitleCases[] = {
    {"OwnFleet", "A SUA FROTA", kOwnBoardX + (250 - 11 * kGlyphSize) / 2},
    {"EnemyWaters", "\x86GUAS DO INIMIGO", kTargetBoardX + (250 - 16 * kGlyphSize) / 2},
};

class Titles : public DrawingTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(Titles, StandOverTheirBoardInTheFontsGlyphs) {
    const TitleCase& c = GetParam();
    drawBoardTitles();
    const std::string text = c.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast matters for bytes above 127 such as \x86: where char is signed they are
        // negative and would not name the right glyph.
        const std::uint8_t* glyph = glyphRows(static_cast<std::uint8_t>(text[i]));
        for (int row = 0; row < kGlyphSize; ++row) {
            for (int column = 0; column < kGlyphSize; ++column) {
                // The highest bit of a glyph row is its leftmost pixel.
                const bool lit = (glyph[row] & (0x80 >> column)) != 0;
                const int x = c.left + static_cast<int>(i) * kGlyphSize + column;
                // Unlit pixels are compared too, so a title needs a blank strip behind it. The
                // assertion stops at the first wrong pixel instead of reporting hundreds.
                ASSERT_EQ(pixelAt(x, kTitleTopPx + row), lit ? kTitleColour : 0)
                    << "character " << i << " at (" << x << ", " << kTitleTopPx + row << ")";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, Titles, ::testing::ValuesIn(kTitleCases), CaseName{});

TEST_F(DrawingTest, TitlesLeaveTheBoardsAloneAndTheDesignLookHasNone) {
    showBoard(ownBoard);
    showBoard(targetBoard);
    // A copy, not a reference: a reference would follow the drawing below and never differ from
    // the screen.
    const Framebuffer before = screenBuffer();
    drawBoardTitles();
    int changedAtOrBelowTheBoards = 0;
    int lit = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (screenBuffer().at(x, y) == before.at(x, y)) continue;
            if (y >= kOwnBoardY) ++changedAtOrBelowTheBoards;
            // Guards against an empty pass: without it, a drawBoardTitles that drew nothing would
            // satisfy the check above.
            ++lit;
        }
    }
    EXPECT_EQ(changedAtOrBelowTheBoards, 0);
    EXPECT_GT(lit, 0);

    cleardevice();
    // The screen is cleared first, otherwise the titles drawn above would still be standing in the
    // rows checked below.
    setLook(Look::Design);
    showBoard(ownBoard);
    showBoard(targetBoard);
    drawBoardTitles();
    for (int y = 0; y < kOwnBoardY; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(pixelAt(x, y), 0) << x << ", " << y;
    }
}

}  // namespace
