/*
 * Keeps a ten by ten grid of cell values, takes shots at it and paints it with its labels. Single
 * cells are read and changed through a bounds check, which takeShot relies on, while draw walks
 * the array directly. The two value checks stand apart from any board and judge a byte on its own.
 */
#include "board/board.h"

#include <cstring>

#include "screen/graphics.h"

Board::Board(std::int16_t originXPixels, std::int16_t originYPixels)
    : originX(originXPixels), originY(originYPixels), curX(0), curY(0) {
    std::memset(cells, CELL_WATER, sizeof cells);
}

std::uint8_t Board::get(int x, int y) const {
    // Outside the grid there is nothing but open water.
    if (!onBoard(x, y)) return CELL_WATER;
    return cells[x * kBoardSize + y];
}

void Board::set(int x, int y, std::uint8_t value) {
    if (!onBoard(x, y)) return;
    cells[x * kBoardSize + y] = value;
}

bool Board::contains(std::uint8_t value) const {
    for (std::uint8_t cell : cells) {
        if (cell == value) return true;
    }
    return false;
}

// Off the board get reports water and set does nothing, so such a shot answers a miss and changes
// nothing.
std::uint8_t Board::takeShot(int x, int y) {
    const std::uint8_t before = get(x, y);
    if (before == CELL_WATER) {
        set(x, y, CELL_SPLASH);
        return CELL_MISS;
    }
    if (before == CELL_SHIP) set(x, y, CELL_HIT);
    return before;
}

bool isShotAnswer(std::uint8_t value) {
    return value == CELL_MISS || value == CELL_SHIP || value == CELL_SPLASH || value == CELL_HIT;
}

bool isOwnBoardValue(std::uint8_t value) {
    return value == CELL_WATER || value == CELL_SHIP || value == CELL_SPLASH || value == CELL_HIT;
}

void Board::drawCell(int x, int y, std::uint8_t value) const {
    const int left = originX + kCellPitch * x;
    const int top = originY + kCellPitch * y;
    setfillstyle(SOLID_FILL, value);
    setcolor(9);
    // Depth 0 makes the bar a flat, outlined square. Its right edge is the next cell's left edge,
    // so neighbours share a line.
    bar3d(left, top + kCellPitch, left + kCellPitch, top, 0, 1);
}

void Board::draw() const {
    const int labelOffset = textwidth("A") + 3;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            drawCell(x, y, cells[x * kBoardSize + y]);
            if (x == 0) {
                // One character is enough for ten rows and columns: y = 2 gives "C" and x = 3
                // gives "3".
                const char letter[2] = {static_cast<char>('A' + y), '\0'};
                moveto(originX - labelOffset, originY + kCellPitch * y + kLabelInsetPx);
                outtext(letter);
            }
            if (y == 0) {
                const char digit[2] = {static_cast<char>('0' + x), '\0'};
                moveto(originX + kCellPitch * x + kLabelInsetPx, originY + kDigitRowOffsetPx);
                outtext(digit);
            }
        }
    }
}
