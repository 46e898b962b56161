#pragma once
// The boards as the player sees them. The design look shows a board's
// cells as they are; the salvo look draws over them what the cells alone
// do not say: which segments belong to sunk ships and where the cursor
// stands (a frame, so that the cell under it still shows), and puts a
// title over each board.

#include "board/board.h"

// Draws `board`, and in the salvo look its sunk segments, on the target
// board the other fleet's segments revealed at the end that no shot found,
// and its framed cursor.
void showBoard(const Board& board);

// The titles over the own board and the target board, in the salvo look.
inline constexpr int kTitleColour = 7;
inline constexpr int kTitleTopPx = 6;
void drawBoardTitles();

// Notes the ship (the side-connected group of segments) at (x, y) of the
// own or the target board as sunk. Returns its size; 0 for any other
// board, where nothing is noted.
int noteShipSunk(const Board& board, int x, int y);
