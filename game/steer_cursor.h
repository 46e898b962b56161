#pragma once
#include <cstdint>

#include "board/board.h"

// The keyboard loop over a board: the arrows move its white cursor (a
// frame in the salvo look, a white cell in the design look; it wraps at
// the edges), `d` types a chat line, and the line is served while
// a key is awaited. Returns the deciding key.
std::uint8_t steerCursor(Board& board);
