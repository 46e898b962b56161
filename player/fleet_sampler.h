#pragma once
// The strongest level's picture of the other fleet: a pool of whole
// layouts of the ships still afloat, each agreeing with every answer so
// far, each weighted by how likely the fleet is.
//
//   FleetSampler sampler(seed, ShipShapes::Straight, poolLayouts);
//   sampler.heard(answer, sunkShip);   // after knowledge.apply()
//   sampler.refill(knowledge);         // before aiming
//   sampler.pool()                     // the layouts, to weigh cells
//
// The fleet assumed: ships drawn independently, each shape of a size as
// likely as any other and each position of a shape as likely as any other,
// kept only where no two ships overlap or touch at a side. A layout is
// grown ship by ship (first the ships through the groups of unsunk hits,
// the group with the fewest ways first, then the rest, largest first), each
// ship drawn among the placements still free in proportion to its weight;
// the layout's weight, the product of the free weights at each step,
// undoes the bias of that order. Every answer brings a fresh pool: layouts
// kept from earlier, less informed draws would sit in it with weights
// that vary wildly, and it aimed measurably worse that way. Assuming
// straight ships is given up for good when a bent ship sinks or no
// straight layout fits.
//
// A stop requested through the token ends a draw between two layouts: the
// pool is then short, and drawn afresh at the next refill.
#include <array>
#include <cstdint>
#include <stop_token>
#include <vector>

#include "player/cells.h"
#include "player/knowledge.h"
#include "player/random.h"
#include "player/shapes.h"
#include "player/shooter.h"

namespace player {

struct Hypothesis {
    std::array<std::uint16_t, kShipCount> placements{};  // ids in allPlacements()
    int shipCount = 0;
    CellMask occupied;
    double weight = 0;
};

class FleetSampler {
  public:
    FleetSampler(std::uint64_t seed, ShipShapes assumed, int poolSize, std::stop_token stop = {});

    void heard(const Answer& answer, const CellMask& sunkShip);
    // Draws the pool afresh if an answer came since the last draw.
    void refill(const Knowledge& knowledge);

    const std::vector<Hypothesis>& pool() const { return pool_; }
    ShipShapes assumed() const { return assumed_; }
    // Adds to each cell the weight of the layouts with a ship on it.
    void addWeights(std::array<double, kCellCount>& scores) const;

  private:
    struct Candidate {
        std::uint64_t low;
        std::uint64_t high;
        double weight;
        std::uint16_t id;
        std::uint8_t size;
    };
    enum class Multiplicity { OneShip, ShipsLeft };

    void assume(ShipShapes shapes);
    void drawPool(const Knowledge& knowledge);
    bool grow(Hypothesis& hypothesis);
    template <Multiplicity kMultiplicity>
    const Candidate* draw(const std::vector<Candidate>& candidates, const CellMask& blocked,
                          const std::array<int, kLargestShip + 1>& shipsLeft, double& total);
    const Candidate* pick(const Candidate* const* candidates, const double* running,
                          std::size_t count, double total);
    // The same on an empty board, from sums made once per pool.
    const Candidate* drawOnEmptyBoard(int size, double& total);

    Random random_;
    ShipShapes assumed_;
    int poolSize_;
    std::stop_token stop_;
    std::vector<Hypothesis> pool_;
    std::vector<double> weightOf_;  // by placement id, under the assumed shapes
    bool stale_ = true;             // the pool is older than the last answer

    // What the layouts are drawn from, rebuilt after each answer.
    std::array<int, kLargestShip + 1> afloat_{};
    std::array<std::vector<Candidate>, kLargestShip + 1> clear_;      // touching no hit
    std::array<std::vector<double>, kLargestShip + 1> clearRunning_;  // running sums of weight
    std::vector<CellMask> groups_;                      // unsunk hit groups, fewest ways first
    std::vector<std::vector<Candidate>> throughGroup_;  // covering each group
    // A draw's free candidates and the running sum of their weights.
    std::vector<const Candidate*> free_;
    std::vector<double> running_;
};

}  // namespace player
