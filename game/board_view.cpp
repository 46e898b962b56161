/*
 * Draws a board in layers: its cells, then in the salvo look the sunk segments, the revealed ones
 * and last the cursor frame, so that nothing covers it. Boards are told apart by address, so a
 * copy of ownBoard or targetBoard shows only its cells, and no sinking can be noted on it.
 */
#include "game/board_view.h"

#include "board/cell_looks.h"
#include "game/game_state.h"
#include "game/look.h"
#include "screen/graphics.h"
#include "screen/translation.h"

namespace {

SunkShips* sunkShipsOf(const Board& board) {
    if (&board == &ownBoard) return &theGame.ownSunk;
    if (&board == &targetBoard) return &theGame.targetSunk;
    return nullptr;
}

bool isHitCell(std::uint8_t cell) {
    return cell == CELL_HIT || cell == CELL_SHIP;
}

void drawTitle(const char* title, int boardX) {
    const int boardWidthPx = kCellPitch * kBoardSize;
    // Centres the title: one 40 pixels narrower than the board starts 20 pixels in from boardX.
    moveto(boardX + (boardWidthPx - textwidth(title)) / 2, kTitleTopPx);
    outtext(title);
}

}  // namespace

void showBoard(const Board& board) {
    board.draw();
    if (!salvoLook()) return;
    if (const SunkShips* sunk = sunkShipsOf(board)) {
        for (int x = 0; x < kBoardSize; ++x) {
            for (int y = 0; y < kBoardSize; ++y) {
                if (sunk->has(x, y)) drawSunkSegment(board, x, y);
            }
        }
    }
    if (&board == &targetBoard) {
        for (int x = 0; x < kBoardSize; ++x) {
            for (int y = 0; y < kBoardSize; ++y) {
                // Cells are numbered column by column: with ten to a side, x 3 and y 4 give index
                // 34.
                if (theGame.revealed[static_cast<std::size_t>(x * kBoardSize + y)] &&
                    !isHitCell(board.get(x, y))) {
                    drawRevealedSegment(board, x, y);
                }
            }
        }
    }
    if (theGame.framedCursorOn == &board) drawCursorFrame(board, board.curX, board.curY);
}

void drawBoardTitles() {
    if (!salvoLook()) return;
    setcolor(kTitleColour);
    drawTitle(tr("A SUA FROTA"), kOwnBoardX);
    drawTitle(tr("\x86GUAS DO INIMIGO"), kTargetBoardX);
}

int noteShipSunk(const Board& board, int x, int y) {
    SunkShips* sunk = sunkShipsOf(board);
    if (sunk == nullptr) return 0;
    // The walk that clears the ship from a copy finds its cells: they are
    // the ones it changed.
    Board cleared = board;
    const int size = cleared.walkShip(x, y, WalkMode::Clear);
    for (int i = 0; i < kBoardSize * kBoardSize; ++i) {
        if (cleared.cells[i] != board.cells[i]) sunk->cells[static_cast<std::size_t>(i)] = true;
    }
    // The size is also the index, so 0 and sizes above kLargestShip stay out of the tally, though
    // the cells are still marked. Call once for each sinking, as every call counts.
    if (size >= 1 && size <= kLargestShip) ++sunk->ofSize[static_cast<std::size_t>(size)];
    return size;
}
