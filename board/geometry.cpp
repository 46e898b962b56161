/*
 * Maps a pixel to a cell by dividing its offset from the board's corner by the pitch.
 */
#include "board/geometry.h"

#include "board/board.h"

std::optional<BoardCell> cellUnderPixel(int originX, int originY, int pixelX, int pixelY) {
    const int dx = pixelX - originX;
    const int dy = pixelY - originY;
    // Must precede the division: -10 / 25 truncates to 0, which would pass for the first cell.
    if (dx <= 0 || dy <= 0) return std::nullopt;
    if (dx % kCellPitch == 0 || dy % kCellPitch == 0) return std::nullopt;
    const BoardCell cell{dx / kCellPitch, dy / kCellPitch};
    if (!onBoard(cell.x, cell.y)) return std::nullopt;
    return cell;
}
