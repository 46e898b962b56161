#pragma once
// Two plain shooters to measure the computer player's levels against, kept
// apart from the player's own code. Random fire fires at random at any cell
// it has not fired at. Hunt and target fires at random at any cell it does
// not know to be water until it hits, then at random beside the unsunk
// hits; it knows that ships never touch at a side, so the side neighbours
// of a sunk ship are water, and it takes the station's marks at the
// corners for nothing, as ships may touch there.
#include <cstdint>
#include <memory>

#include "player/shooter.h"

std::unique_ptr<player::Shooter> makeRandomFireReference(std::uint64_t seed);
std::unique_ptr<player::Shooter> makeHuntAndTargetReference(std::uint64_t seed);
