/*
 * Draws random whole fleets that agree with the answers so far and sums them into a score per
 * cell. An answer only marks the pool stale; the work waits for the next refill, which sorts the
 * possible placements into those touching no hit and those covering each group of hits, then grows
 * layouts from these lists. The weights by placement id must be set before a draw, so the
 * constructor sets them. The scratch arrays and the random stream are shared by every draw, so one
 * sampler serves one caller at a time.
 */
#include "player/fleet_sampler.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace player {

namespace {

// Tries allowed for each layout of the pool before it makes do with fewer:
// most tries that fail, fail early, at a group of hits.
constexpr int kTriesPerLayout = 4;

// Candidates carry their mask as two plain words, so this test, run for each candidate of a scan,
// needs no lookup in the placement table.
bool conflicts(std::uint64_t low, std::uint64_t high, const CellMask& blocked) {
    return ((low & blocked.low()) | (high & blocked.high())) != 0;
}

}  // namespace

FleetSampler::FleetSampler(std::uint64_t seed, ShipShapes assumed, int poolSize,
                           std::stop_token stop)
    : random_(seed), assumed_(assumed), poolSize_(poolSize), stop_(std::move(stop)) {
    pool_.reserve(static_cast<std::size_t>(poolSize));
    assume(assumed);
}

// Weights for one size add up to 1: with 2 shapes to choose from, a shape of 60 positions gives
// each of them 1/120. Shapes ruled out keep the weight 0, which drawPool takes as a sign to skip
// them.
void FleetSampler::assume(ShipShapes shapes) {
    assumed_ = shapes;
    pool_.clear();
    stale_ = true;
    const auto& placements = allPlacements();
    weightOf_.assign(placements.size(), 0.0);
    for (int size = 1; size <= kLargestShip; ++size) {
        const auto& shapesHere = shapesOfSize(size);
        const auto choices = std::count_if(
            shapesHere.begin(), shapesHere.end(),
            [&](const Shape& s) { return shapes == ShipShapes::FreeForm || s.straight; });
        for (int shape = 0; shape < static_cast<int>(shapesHere.size()); ++shape) {
            if (shapes == ShipShapes::Straight && !shapesHere[shape].straight) continue;
            const auto positions = placementsOfShape(size, shape);
            for (const Placement& placement : positions) {
                weightOf_[placement.id] =
                    1.0 / (static_cast<double>(choices) * static_cast<double>(positions.size()));
            }
        }
    }
}

// A sunk ship that matches no placement ends the straight assumption just as a bent one does.
// Nothing here sets that assumption again.
void FleetSampler::heard(const Answer& answer, const CellMask& sunkShip) {
    stale_ = true;
    if (answer.result != Result::Sunk || assumed_ != ShipShapes::Straight) return;
    const auto sunkId = findPlacement(sunkShip);
    if (!sunkId || !allPlacements()[*sunkId].straight) assume(ShipShapes::FreeForm);
}

void FleetSampler::refill(const Knowledge& knowledge) {
    if (knowledge.shipsAfloat() == 0 || !stale_) return;
    drawPool(knowledge);
    // A draw cut short proves nothing about straight ships.
    if (pool_.empty() && assumed_ == ShipShapes::Straight && !stop_.stop_requested()) {
        assume(ShipShapes::FreeForm);
        drawPool(knowledge);
    }
}

void FleetSampler::drawPool(const Knowledge& knowledge) {
    // Cleared before the work starts, so that a stop further down can set it again.
    stale_ = false;
    const auto& placements = allPlacements();
    for (int size = 1; size <= kLargestShip; ++size) {
        afloat_[size] = knowledge.afloat(size);
        clear_[size].clear();
    }

    groups_.clear();
    // Ships never touch at a side, so each connected group of hits belongs to a single ship,
    // though one ship may own several groups.
    for (CellMask left = knowledge.hits(); !left.empty();) {
        const CellMask group = connectedPart(left, left.first());
        groups_.push_back(group);
        left = left.without(group);
    }
    std::vector<std::vector<Candidate>> through(groups_.size());
    for (const Placement& placement : placements) {
        if (weightOf_[placement.id] == 0 || !mayLieAt(placement, knowledge)) continue;
        const Candidate candidate{placement.cells.low(), placement.cells.high(),
                                  weightOf_[placement.id], static_cast<std::uint16_t>(placement.id),
                                  static_cast<std::uint8_t>(placement.size)};
        // A placement over a hit goes only into the group lists. The ships drawn last, from the
        // clear lists, therefore never cover a hit.
        if (!placement.cells.intersects(knowledge.hits())) {
            clear_[placement.size].push_back(candidate);
            continue;
        }
        for (std::size_t group = 0; group < groups_.size(); ++group) {
            // A placement that spans two groups is listed under both, whichever of them is grown
            // first.
            if (groups_[group].within(placement.cells)) through[group].push_back(candidate);
        }
    }
    std::vector<std::size_t> order(groups_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Groups with few ways go first, before other ships can block them. The stable sort keeps ties
    // in the order found, so a seed gives the same layouts again.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return through[a].size() < through[b].size();
    });
    std::vector<CellMask> groups;
    throughGroup_.clear();
    for (std::size_t group : order) {
        groups.push_back(groups_[group]);
        throughGroup_.push_back(std::move(through[group]));
    }
    groups_ = std::move(groups);

    std::size_t longest = 0;
    for (int size = 1; size <= kLargestShip; ++size) {
        clearRunning_[size].clear();
        double running = 0;
        for (const Candidate& candidate : clear_[size]) {
            running += candidate.weight;
            clearRunning_[size].push_back(running);
        }
        longest = std::max(longest, clear_[size].size());
    }
    for (const auto& list : throughGroup_) longest = std::max(longest, list.size());
    // draw writes into these by index without growing them, so they must hold the longest list it
    // can be given.
    free_.resize(longest);
    running_.resize(longest);

    // A pool of 300 gets at most 1,200 tries, and may end up short or empty.
    pool_.clear();
    // A layout takes microseconds, the whole pool tens of milliseconds
    // under the sanitizers: a stop is seen between two layouts.
    for (int tries = kTriesPerLayout * poolSize_;
         tries > 0 && static_cast<int>(pool_.size()) < poolSize_; --tries) {
        if (stop_.stop_requested()) {
            stale_ = true;
            return;
        }
        Hypothesis hypothesis;
        if (grow(hypothesis)) pool_.push_back(hypothesis);
    }
}

// The candidate whose share of the running sums a uniform draw falls in;
// one of no weight is never chosen.
const FleetSampler::Candidate* FleetSampler::pick(const Candidate* const* candidates,
                                                  const double* running, std::size_t count,
                                                  double total) {
    if (count == 0 || total <= 0) return nullptr;
    const double target = random_.unit() * total;
    std::size_t index =
        static_cast<std::size_t>(std::upper_bound(running, running + count, target) - running);
    // Rounding can lift the target to the total, which puts the index past the end. With sums 0.2,
    // 0.5, 0.5 and target 0.5 the index goes from 3 to 2, then steps back to 1, as the last
    // candidate adds nothing.
    if (index >= count) index = count - 1;
    while (index > 0 && running[index] == running[index - 1]) --index;
    return candidates[index];
}

template <FleetSampler::Multiplicity kMultiplicity>
const FleetSampler::Candidate* FleetSampler::draw(
    const std::vector<Candidate>& candidates, const CellMask& blocked,
    const std::array<int, kLargestShip + 1>& shipsLeft, double& total) {
    auto weightOf = [&](const Candidate& candidate) {
        if constexpr (kMultiplicity == Multiplicity::ShipsLeft) {
            // With no ship of that size left the weight becomes 0, so the candidate cannot be
            // picked and the count of ships left never drops below zero.
            return candidate.weight * shipsLeft[candidate.size];
        } else {
            return candidate.weight;
        }
    };
    std::size_t count = 0;
    double running = 0;
    for (const Candidate& candidate : candidates) {
        if (conflicts(candidate.low, candidate.high, blocked)) continue;
        running += weightOf(candidate);
        // Points into the caller's list, which stays unchanged until the next drawPool.
        free_[count] = &candidate;
        running_[count] = running;
        ++count;
    }
    total = running;
    return pick(free_.data(), running_.data(), count, total);
}

// With nothing blocked the whole list is free, so a binary search in the stored sums replaces the
// scan. Every weight in it is above 0, so no step back is needed.
const FleetSampler::Candidate* FleetSampler::drawOnEmptyBoard(int size, double& total) {
    const auto& running = clearRunning_[size];
    total = running.empty() ? 0 : running.back();
    if (total <= 0) return nullptr;
    const double target = random_.unit() * total;
    const auto at = std::upper_bound(running.begin(), running.end(), target);
    const auto index = static_cast<std::size_t>(at - running.begin());
    return &clear_[size][std::min(index, running.size() - 1)];
}

// Expects a fresh hypothesis; on false it is left half filled and must be dropped.
bool FleetSampler::grow(Hypothesis& hypothesis) {
    const auto& placements = allPlacements();
    std::array<int, kLargestShip + 1> shipsLeft = afloat_;
    CellMask blocked;
    double weight = 1;
    auto place = [&](const Candidate& candidate) {
        const Placement& placement = placements[candidate.id];
        hypothesis.placements[hypothesis.shipCount++] = candidate.id;
        hypothesis.occupied |= placement.cells;
        // Blocking the sides as well as the cells keeps later ships from touching this one, while
        // corners stay free.
        blocked |= placement.cells | placement.sides;
        --shipsLeft[candidate.size];
    };
    // A group of hits may lie on any of the like ships still to place, so
    // each placement through it counts once for every such ship; with
    // that, every order of like ships in the layout is drawn alike.
    for (std::size_t group = 0; group < groups_.size(); ++group) {
        // An earlier ship may have spanned this group too.
        if (groups_[group].within(hypothesis.occupied)) continue;
        double total = 0;
        const Candidate* candidate =
            draw<Multiplicity::ShipsLeft>(throughGroup_[group], blocked, shipsLeft, total);
        if (candidate == nullptr) return false;
        // A ship of weight 0.1 drawn from a free total of 0.5 has a chance of 0.2; multiplying by
        // 0.5 brings back 0.1, whatever the order left free.
        weight *= total;
        place(*candidate);
    }
    for (int size = kLargestShip; size >= 1; --size) {
        while (shipsLeft[size] > 0) {
            double total = 0;
            const Candidate* candidate =
                blocked.empty()
                    ? drawOnEmptyBoard(size, total)
                    : draw<Multiplicity::OneShip>(clear_[size], blocked, shipsLeft, total);
            if (candidate == nullptr) return false;
            weight *= total;
            place(*candidate);
        }
    }
    hypothesis.weight = weight;
    return true;
}

// Adds to what the scores already hold, so the caller zeroes them first. The sums are not scaled
// to 1 and compare only within one pool.
void FleetSampler::addWeights(std::array<double, kCellCount>& scores) const {
    for (const Hypothesis& hypothesis : pool_) {
        hypothesis.occupied.forEach([&](int index) { scores[index] += hypothesis.weight; });
    }
}

}  // namespace player
