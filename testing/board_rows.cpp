/*
 * Converts between boards and rows of symbols for tests, and reads single pixels back from where
 * the two boards are drawn. The conversion is strict on the way in and lenient on the way out: an
 * unknown symbol throws, while an unknown cell value still gets a place in its row.
 */
#include "testing/board_rows.h"

#include <stdexcept>

#include "screen/framebuffer.h"

namespace {

std::uint8_t cellFor(char symbol) {
    switch (symbol) {
        case '.':
            return CELL_WATER;
        case 'S':
            return CELL_SHIP;
        case 'X':
            return CELL_HIT;
        case 'o':
            return CELL_MISS;
        case '~':
            return CELL_SPLASH;
        case 'C':
            return CELL_CURSOR;
        default:
            throw std::invalid_argument(std::string("unknown board symbol ") + symbol);
    }
}

char symbolFor(std::uint8_t cell) {
    switch (cell) {
        case CELL_WATER:
            return '.';
        case CELL_SHIP:
            return 'S';
        case CELL_HIT:
            return 'X';
        case CELL_MISS:
            return 'o';
        case CELL_SPLASH:
            return '~';
        case CELL_CURSOR:
            return 'C';
        default:
            // Not a symbol cellFor accepts, so a row holding it cannot be fed back to fillBoard.
            return '?';
    }
}

}  // namespace

void fillBoard(Board& board, const BoardRows& rows) {
    for (int y = 0; y < kBoardSize; ++y) {
        std::string row = rows[static_cast<std::size_t>(y)];
        // Checked before the row is indexed; the rows above a bad one are already on the board
        // when this throws.
        if (row.size() != kBoardSize) throw std::invalid_argument("a board row needs 10 cells");
        for (int x = 0; x < kBoardSize; ++x)
            board.set(x, y, cellFor(row[static_cast<std::size_t>(x)]));
    }
}

std::array<std::string, kBoardSize> boardRows(const Board& board) {
    std::array<std::string, kBoardSize> rows;
    for (int y = 0; y < kBoardSize; ++y) {
        for (int x = 0; x < kBoardSize; ++x)
            rows[static_cast<std::size_t>(y)] += symbolFor(board.get(x, y));
    }
    return rows;
}

int ownCellPixel(int x, int y) {
    // The board starts at (40, 20) and 12 leads to the middle of a cell: cell (0, 0) reads pixel
    // (52, 32).
    return screenBuffer().at(40 + kCellPitch * x + 12, 20 + kCellPitch * y + 12);
}

int targetCellPixel(int x, int y) {
    // Same height, 310 pixels further right: cell (0, 0) reads pixel (362, 32).
    return screenBuffer().at(350 + kCellPitch * x + 12, 20 + kCellPitch * y + 12);
}
