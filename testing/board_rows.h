#pragma once
// Boards as ten readable rows of ten characters, top row first:
//   '.' water   'S' intact segment   'X' hit segment
//   'o' known water (miss)   '~' splash   'C' cursor
#include <array>
#include <string>

#include "board/board.h"

using BoardRows = std::array<const char*, kBoardSize>;

void fillBoard(Board& board, const BoardRows& rows);
std::array<std::string, kBoardSize> boardRows(const Board& board);

// The colour at the middle of cell (x, y) on the screen, of the own board
// and of the target board where the game draws them.
int ownCellPixel(int x, int y);
int targetCellPixel(int x, int y);
