#pragma once
// The computer's aim: one interface, three levels of play.
//
//   std::unique_ptr<Shooter> shooter = makeShooter(Level::Strongest, seed);
//   Cell cell = shooter->nextShot();   // where to fire next
//   shooter->tell({cell, Result::Hit, 3});   // what the other station answered
//
// A shooter knows only what a player sees on the target board: water, hits,
// the size told with a hit or a sinking, and so which ships are still
// afloat. It never fires at a cell whose content it knows; a cell it has
// chosen but not yet heard about counts as known, so a turn of three shots
// may take three nextShot() calls before the three answers. Round a sunk ship
// the station marks the four side neighbours as water; the shooter keeps
// the corner ones possible, as another ship may touch there, but unlikely. The
// same seed and the same answers give the same shots.
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

#include "player/cells.h"

namespace player {

enum class Level {
    Easy = 1,           // random fire, follows up a hit only now and then
    HuntAndTarget = 2,  // checkerboard hunt, then finishes the ship it hit
    Strongest = 3,      // weighs whole fleets that agree with every answer
};

enum class Result {
    Miss,
    Hit,   // a ship was hit and is still afloat
    Sunk,  // the shot sank the ship
};

struct Answer {
    Cell cell;
    Result result = Result::Miss;
    // The size of the ship hit or sunk, when the station tells it.
    std::optional<int> shipSegments;
};

class Shooter {
  public:
    virtual ~Shooter() = default;
    // Call only while a ship is afloat. When every cell is known or on its
    // way (the last shots of a turn), it names a cell already answered.
    virtual Cell nextShot() = 0;
    virtual void tell(const Answer& answer) = 0;
};

// Once a stop is requested through `stop`, a shot still being chosen is
// chosen in haste: the player who asked for it is going away.
std::unique_ptr<Shooter> makeShooter(Level level, std::uint64_t seed, std::stop_token stop = {});

}  // namespace player
