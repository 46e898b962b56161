#pragma once
// The two lighter levels. Easy fires at random and follows up a hit only
// now and then; hunt and target fires on one checkerboard colour until it
// hits, then finishes the ship it hit, aiming where the most ships of the
// told size could lie through the hits.
#include <cstdint>
#include <memory>

#include "player/shooter.h"

namespace player {

std::unique_ptr<Shooter> makeEasyShooter(std::uint64_t seed);
std::unique_ptr<Shooter> makeHuntAndTargetShooter(std::uint64_t seed);

}  // namespace player
