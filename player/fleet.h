#pragma once
// The computer's own fleet, drawn afresh for every game.
//
//   Random random(seed);
//   Fleet fleet = randomFleet(random);
//
// Every ship takes its shape uniformly among the fixed shapes of its size
// (each of the 63 pentominoes as likely as any other, the straight ones
// included), then its position uniformly among those still free; ships
// may touch at a corner, never at a side. The ships are placed largest
// first, and a draw that leaves a ship no room starts again, so the fleet
// always comes (the last resort is a search that tries every choice).
#include <array>

#include "player/cells.h"
#include "player/random.h"
#include "player/shapes.h"

namespace player {

struct Ship {
    CellMask cells;
    int size = 0;
    int shape = 0;  // its index in shapesOfSize(size)
};

struct Fleet {
    std::array<Ship, kShipCount> ships;  // largest first
    CellMask occupied() const;
};

// `allowed` keeps the fleet to part of the board (with room for it: 25
// segments, apart at their sides).
Fleet randomFleet(Random& random, ShipShapes shapes = ShipShapes::FreeForm,
                  const CellMask& allowed = CellMask::all());

}  // namespace player
