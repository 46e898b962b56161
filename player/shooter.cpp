#include "player/shooter.h"

#include <utility>

#include "player/sampling_shooter.h"
#include "player/simple_shooters.h"

namespace player {

std::unique_ptr<Shooter> makeShooter(Level level, std::uint64_t seed, std::stop_token stop) {
    switch (level) {
        case Level::Easy:
            return makeEasyShooter(seed);
        case Level::HuntAndTarget:
            return makeHuntAndTargetShooter(seed);
        case Level::Strongest:
            break;
    }
    // The lighter levels choose in microseconds: only this one listens.
    return std::make_unique<SamplingShooter>(seed, kSamplingPoolLayouts, std::move(stop));
}

}  // namespace player
