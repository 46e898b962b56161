#include "player/sampling_shooter.h"

#include <utility>

namespace player {

namespace {

// The sampler draws from its own stream, so that the shots' tie-breaks
// and the layouts do not shift each other.
constexpr std::uint64_t kSamplerStream = 0x5a17'0bad'cafe'f00dULL;

// A player who packs the ships together leaves them at the corners of a
// sunk ship, far more often than a spread fleet
// does. Raising those corners a little above what a spread fleet gives
// them costs a fraction of a shot against spread fleets and saves several
// against packed ones.
constexpr double kMarkedCornerFactor = 1.3;

}  // namespace

SamplingShooter::SamplingShooter(std::uint64_t seed, int poolLayouts, std::stop_token stop)
    : KnowingShooter(seed),
      sampler_(seed ^ kSamplerStream, ShipShapes::Straight, poolLayouts, std::move(stop)),
      colour_(random().below(2)) {}

void SamplingShooter::heard(const Answer& answer, const CellMask& sunkShip) {
    sampler_.heard(answer, sunkShip);
}

int SamplingShooter::chooseCell() {
    const Knowledge& known = knowledge();
    sampler_.refill(known);
    CellScores weights{};
    sampler_.addWeights(weights);
    known.marked().forEach([&](int index) { weights[index] *= kMarkedCornerFactor; });
    CellMask likely;
    known.open().forEach([&](int index) {
        if (weights[index] > 0) likely.add(index);
    });
    if (likely.empty()) {
        const int next = cellNextToAHit(known, random());
        return next >= 0 ? next : anyOpenCell();
    }
    if (known.hits().empty() && known.largestAfloat() >= 2) {
        CellMask onColour;
        likely.forEach([&](int index) {
            if (cellColour(index) == colour_) onColour.add(index);
        });
        if (!onColour.empty()) likely = onColour;
    }
    return bestCell(weights, likely, random());
}

}  // namespace player
