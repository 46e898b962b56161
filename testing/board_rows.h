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
