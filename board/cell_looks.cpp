#include "board/cell_looks.h"

#include "screen/graphics.h"

namespace {

// The drawing state as the board's own drawing leaves it, so that a look
// drawn over a board changes nothing for what is drawn next.
void restoreBoardDrawingState(const Board& board) {
    setcolor(9);
    setfillstyle(SOLID_FILL, board.get(kBoardSize - 1, kBoardSize - 1));
}

}  // namespace

void drawSunkSegment(const Board& board, int x, int y) {
    if (!onBoard(x, y)) return;
    const int left = board.originX + kCellPitch * x;
    const int top = board.originY + kCellPitch * y;
    const int last = kCellPitch - 1;  // the inside's far edge, from the grid line
    setfillstyle(SOLID_FILL, kSunkFillColour);
    bar(left + 1, top + 1, left + last, top + last);
    setcolor(kSunkCrossColour);
    // Two lines a pixel apart for each stroke: one would be lost at a
    // glance on the dark red.
    for (int shift = 0; shift < 2; ++shift) {
        line(left + 3 + shift, top + 3, left + last - 2 + shift, top + last - 2);
        line(left + last - 2 + shift, top + 3, left + 3 + shift, top + last - 2);
    }
    restoreBoardDrawingState(board);
}

void drawRevealedSegment(const Board& board, int x, int y) {
    if (!onBoard(x, y)) return;
    const int left = board.originX + kCellPitch * x;
    const int top = board.originY + kCellPitch * y;
    const int inset = kRevealedInsetPx;
    setcolor(kRevealedRingColour);
    rectangle(left + inset - 1, top + inset - 1, left + kCellPitch - inset + 1,
              top + kCellPitch - inset + 1);
    setfillstyle(SOLID_FILL, kRevealedFillColour);
    bar(left + inset, top + inset, left + kCellPitch - inset, top + kCellPitch - inset);
    restoreBoardDrawingState(board);
}

void drawCursorFrame(const Board& board, int x, int y) {
    if (!onBoard(x, y)) return;
    const int left = board.originX + kCellPitch * x;
    const int top = board.originY + kCellPitch * y;
    setcolor(kCursorFrameColour);
    for (int inset = 1; inset <= kCursorFramePx; ++inset) {
        rectangle(left + inset, top + inset, left + kCellPitch - inset, top + kCellPitch - inset);
    }
    restoreBoardDrawingState(board);
}
