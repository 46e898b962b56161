#pragma once
// The strongest level: fires at the open cell that the most weight of
// whole-fleet layouts covers (see fleet_sampler.h), starting by assuming
// straight ships. With no unsunk hit and a ship of two or more afloat it
// keeps to one checkerboard colour while that colour has a likely cell.
#include <cstdint>
#include <stop_token>

#include "player/fleet_sampler.h"
#include "player/shooter_base.h"

namespace player {

inline constexpr int kSamplingPoolLayouts = 300;

class SamplingShooter final : public KnowingShooter {
  public:
    // A stop requested through `stop` cuts a choice short (see fleet_sampler.h).
    explicit SamplingShooter(std::uint64_t seed, int poolLayouts = kSamplingPoolLayouts,
                             std::stop_token stop = {});
    const FleetSampler& sampler() const { return sampler_; }

  private:
    int chooseCell() override;
    void heard(const Answer& answer, const CellMask& sunkShip) override;

    FleetSampler sampler_;
    int colour_;
};

}  // namespace player
