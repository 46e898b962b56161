#include "player/simple_shooters.h"

#include "player/shooter_base.h"

namespace player {

namespace {

// How often the easy shooter follows up a hit rather than fire anywhere.
// Random fire that avoids the water a sinking shows already sinks a fleet
// in about 83 shots; following up more than now and then would bring it
// close to hunt and target (about 74 at one shot in two).
constexpr double kEasyFollowUpShare = 0.05;

class EasyShooter final : public KnowingShooter {
  public:
    using KnowingShooter::KnowingShooter;

  private:
    int chooseCell() override {
        if (!knowledge().hits().empty() && random().unit() < kEasyFollowUpShare) {
            const int next = cellNextToAHit(knowledge(), random());
            if (next >= 0) return next;
        }
        // Marked corners alike with blank cells: a beginner does not weigh them.
        return randomCell(knowledge().open(), random());
    }
};

CellMask cellsOfColour(int colour) {
    CellMask cells;
    for (int index = 0; index < kCellCount; ++index) {
        if (cellColour(index) == colour) cells.add(index);
    }
    return cells;
}

class HuntAndTargetShooter final : public KnowingShooter {
  public:
    explicit HuntAndTargetShooter(std::uint64_t seed)
        : KnowingShooter(seed), colour_(cellsOfColour(random().below(2))) {}

  private:
    int chooseCell() override {
        if (!knowledge().hits().empty()) {
            const int target = targetCell();
            if (target >= 0) return target;
        }
        return huntCell();
    }

    // Open cells where a ship afloat still fits; on one colour while a ship
    // of two or more is afloat, as every such ship covers both colours.
    int huntCell() {
        const Knowledge& known = knowledge();
        CellMask fits;
        for (const Placement& placement : allPlacements()) {
            if (mayLieAt(placement, known)) fits |= placement.cells;
        }
        fits = fits & known.open();
        if (known.largestAfloat() >= 2 && fits.intersects(colour_)) fits = fits & colour_;
        if (fits.empty()) return anyOpenCell();
        return randomCell(fits, random());
    }

    // Through the first group of hits, the open cell that the most
    // placements of a ship that could hold the group cover.
    int targetCell() {
        const Knowledge& known = knowledge();
        const CellMask group = connectedPart(known.hits(), known.hits().first());
        CellScores placementsOver{};
        CellMask candidates;
        for (int size = group.count(); size <= kLargestShip; ++size) {
            for (const Placement& placement : placementsOfSize(size)) {
                if (!group.within(placement.cells) || !mayLieAt(placement, known)) continue;
                const CellMask open = placement.cells & known.open();
                open.forEach([&](int index) { placementsOver[index] += 1; });
                candidates |= open;
            }
        }
        if (candidates.empty()) return cellNextToAHit(known, random());
        return bestCell(placementsOver, candidates, random());
    }

    CellMask colour_;
};

}  // namespace

std::unique_ptr<Shooter> makeEasyShooter(std::uint64_t seed) {
    return std::make_unique<EasyShooter>(seed);
}

std::unique_ptr<Shooter> makeHuntAndTargetShooter(std::uint64_t seed) {
    return std::make_unique<HuntAndTargetShooter>(seed);
}

}  // namespace player
