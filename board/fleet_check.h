#pragma once
#include "board/board.h"

enum class FleetCheck { Valid = 0, Invalid = 1 };

// The fleet every player places: how many ships of each size.
inline constexpr int kLargestShip = 5;
inline constexpr std::uint8_t kShipsOfSize[kLargestShip + 1] = {0, 4, 3, 2, 1, 1};

// Valid when `fleet` holds four ships of one segment, three of two, two of
// three, one of four and one of five. Shows its work over the target
// board's place and leaves `fleet` as it was.
FleetCheck checkFleet(const Board& fleet);
