/*
 * Draws a complete fleet by repeated random attempts and falls back on a backtracking search when
 * they keep failing. Both ways share one rule, a mask of blocked cells that starts as everything
 * outside the allowed part and grows with each ship's cells and side neighbours. The shape choices
 * are worked out once per fleet and passed to both.
 */
#include "player/fleet.h"

#include <utility>
#include <vector>

namespace player {

namespace {

constexpr int kFreshDraws = 1000;

// Ship sizes by slot, matching the order of Fleet::ships. Large ships go first because they have
// the fewest places left on a filling board.
constexpr std::array<int, kShipCount> kShipOrder = {5, 4, 3, 3, 2, 2, 2, 1, 1, 1, 1};

// The shapes a ship of `size` may take under `shapes`.
std::vector<int> shapeChoices(int size, ShipShapes shapes) {
    std::vector<int> choices;
    const auto& all = shapesOfSize(size);
    for (int shape = 0; shape < static_cast<int>(all.size()); ++shape) {
        if (shapes == ShipShapes::FreeForm || all[shape].straight) choices.push_back(shape);
    }
    return choices;
}

bool fits(const Placement& placement, const CellMask& blocked) {
    return !placement.cells.intersects(blocked);
}

// Corner neighbours stay unblocked, which is what lets ships touch there.
void place(Fleet& fleet, int slot, const Placement& placement, CellMask& blocked) {
    fleet.ships[slot] = {placement.cells, placement.size, placement.shape};
    blocked |= placement.cells | placement.sides;
}

// One draw of the whole fleet; false when a ship found no room.
bool drawFleet(Random& random, const std::array<std::vector<int>, kLargestShip + 1>& choices,
               const CellMask& allowed, Fleet& fleet) {
    CellMask blocked = CellMask::all().without(allowed);
    std::array<const Placement*, kSideCells * kSideCells> free{};
    for (int slot = 0; slot < kShipCount; ++slot) {
        const int size = kShipOrder[slot];
        const auto& shapes = choices[size];
        // The shape is settled before any position is looked at. If it has no free position the
        // whole draw fails; trying another shape here would favour the shapes that fit easily.
        const int shape = shapes[random.below(static_cast<int>(shapes.size()))];
        int freeCount = 0;
        for (const Placement& placement : placementsOfShape(size, shape)) {
            if (fits(placement, blocked)) free[freeCount++] = &placement;
        }
        if (freeCount == 0) return false;
        place(fleet, slot, *free[random.below(freeCount)], blocked);
    }
    return true;
}

// Tries every shape and position of every ship, in a random order.
bool searchFleet(Random& random, const std::array<std::vector<int>, kLargestShip + 1>& choices,
                 int slot, const CellMask& blocked, Fleet& fleet) {
    if (slot == kShipCount) return true;
    const int size = kShipOrder[slot];
    std::vector<const Placement*> options;
    for (int shape : choices[size]) {
        for (const Placement& placement : placementsOfShape(size, shape)) {
            if (fits(placement, blocked)) options.push_back(&placement);
        }
    }
    for (int left = static_cast<int>(options.size()); left > 0; --left) {
        // Moves a random untried option to the end of the shrinking range, so none is tried twice:
        // of three, one goes to index 2, and the next comes from indexes 0 and 1.
        std::swap(options[left - 1], options[random.below(left)]);
        // Working on a copy means a dead end needs no undoing; the next option overwrites the
        // slot.
        CellMask after = blocked;
        place(fleet, slot, *options[left - 1], after);
        if (searchFleet(random, choices, slot + 1, after, fleet)) return true;
    }
    return false;
}

}  // namespace

CellMask Fleet::occupied() const {
    CellMask cells;
    for (const Ship& ship : ships) cells |= ship.cells;
    return cells;
}

Fleet randomFleet(Random& random, ShipShapes shapes, const CellMask& allowed) {
    std::array<std::vector<int>, kLargestShip + 1> choices;
    for (int size = 1; size <= kLargestShip; ++size) choices[size] = shapeChoices(size, shapes);
    Fleet fleet;
    for (int draw = 0; draw < kFreshDraws; ++draw) {
        if (drawFleet(random, choices, allowed, fleet)) return fleet;
    }
    searchFleet(random, choices, 0, CellMask::all().without(allowed), fleet);
    return fleet;
}

}  // namespace player
