/*
 * Builds the shooter for a level and hands its ownership to the caller.
 */
#include "player/shooter.h"

#include "player/sampling_shooter.h"
#include "player/simple_shooters.h"

namespace player {

std::unique_ptr<Shooter> makeShooter(Level level, std::uint64_t seed) {
    switch (level) {
        case Level::Easy:
            return makeEasyShooter(seed);
        case Level::HuntAndTarget:
            return makeHuntAndTargetShooter(seed);
        case Level::Strongest:
            break;
    }
    // A value outside the enumerators also ends here.
    return std::make_unique<SamplingShooter>(seed);
}

}  // namespace player
