#pragma once
// Where the boards stand on the 640x480 screen and how their cells are
// laid out: the one place that knows it. Drawing, the fleet check's
// scratch board, the clicks and anything else that needs a board's pixels
// take them from here.

#include <optional>

// Top-left corners, in pixels. The own board and the peek copy share a
// place; the fleet check's scratch board stands where the target board
// does.
inline constexpr int kOwnBoardX = 40;
inline constexpr int kOwnBoardY = 20;
inline constexpr int kTargetBoardX = 350;
inline constexpr int kTargetBoardY = 20;

// A cell's square, grid lines included; neighbours share their lines.
inline constexpr int kCellPitch = 25;
// A label stands this far into its row or column.
inline constexpr int kLabelInsetPx = 8;
// The column digits' row below a board's top (254.99999999999997 + 3,
// truncated, as the board has always been drawn).
inline constexpr int kDigitRowOffsetPx = 257;

struct BoardCell {
    int x;
    int y;
};

// The cell under a pixel of a board whose corner is at (originX,
// originY); a grid line belongs to no cell, so that a point between two
// cells never picks the wrong one.
std::optional<BoardCell> cellUnderPixel(int originX, int originY, int pixelX, int pixelY);
