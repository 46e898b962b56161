#pragma once
// Looks a board cell can take over its own colour, drawn after the board:
// a segment of a sunk ship, and the cursor as a frame that lets the cell's
// colour show. The cell values stay what they are; only the picture
// changes.

#include "board/board.h"

// Dark red with a black cross: no hit on a ship still afloat looks so.
inline constexpr int kSunkFillColour = 4;
inline constexpr int kSunkCrossColour = 0;
// White, two pixels wide, inside the grid lines.
inline constexpr int kCursorFrameColour = CELL_CURSOR;
inline constexpr int kCursorFramePx = 2;

// A segment of the other fleet that no shot found, shown once the game has
// ended: a light green block inside a black ring on the cell's own colour.
// Neither water (blue), a miss (light blue, yellow), a hit (dark grey) nor a
// sunk segment (dark red) has green in it.
inline constexpr int kRevealedFillColour = 10;
inline constexpr int kRevealedRingColour = 0;
inline constexpr int kRevealedInsetPx = 5;

void drawRevealedSegment(const Board& board, int x, int y);
void drawSunkSegment(const Board& board, int x, int y);
void drawCursorFrame(const Board& board, int x, int y);
