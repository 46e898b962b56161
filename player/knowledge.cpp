/*
 * Turns each answer into updates of a few cell masks that must stay in step, and tests ship
 * placements against them. Unsunk hits gather in one mask until a sinking moves their whole group
 * to the sunk cells and closes the water beside it.
 */
#include "player/knowledge.h"

namespace player {

Knowledge::Knowledge() : open_(CellMask::all()) {
    for (int size = 1; size <= kLargestShip; ++size) afloat_[size] = kShipsOfSize[size];
}

void Knowledge::ask(int index) {
    open_.remove(index);
}

CellMask Knowledge::apply(const Answer& answer) {
    // An answer off the board or for a cell already answered changes nothing, so a repeat cannot
    // count a ship twice.
    if (!insideBoard(answer.cell.x, answer.cell.y)) return {};
    const int index = cellIndex(answer.cell);
    if (shot_.has(index)) return {};
    shot_.add(index);
    open_.remove(index);
    marked_.remove(index);
    if (answer.result == Result::Miss) {
        noAfloatShip_.add(index);
        return {};
    }
    // A size that is missing or out of range is filed under 0, so the hit still counts but rules
    // out no ship size.
    const int told = answer.shipSegments.value_or(0);
    const int toldSize = told >= 1 && told <= kLargestShip ? told : 0;
    hits_.add(index);
    hitsOfSize_[toldSize].add(index);
    if (answer.result == Result::Hit) return {};

    const CellMask ship = connectedPart(hits_, index);
    hits_ = hits_.without(ship);
    for (CellMask& ofSize : hitsOfSize_) ofSize = ofSize.without(ship);
    sunk_ |= ship;
    const CellMask water = sideNeighbours(ship).without(shot_);
    noAfloatShip_ |= ship | water;
    open_ = open_.without(water);
    marked_ = marked_.without(water);
    marked_ |= allNeighbours(ship).without(sideNeighbours(ship)) & open_;
    // A station that told a size other than the ship's own is believed
    // about nothing but the sinking.
    int size = toldSize != 0 ? toldSize : ship.count();
    // If the told size is 3 but no such ship is afloat, a sunk group of two cells counts as size
    // 2. If none of that size is left either, no count changes.
    if (size > kLargestShip || afloat_[size] == 0) size = ship.count();
    if (size <= kLargestShip && afloat_[size] > 0) --afloat_[size];
    return ship;
}

int Knowledge::shipsAfloat() const {
    int ships = 0;
    for (int size = 1; size <= kLargestShip; ++size) ships += afloat_[size];
    return ships;
}

int Knowledge::largestAfloat() const {
    for (int size = kLargestShip; size >= 1; --size) {
        if (afloat_[size] > 0) return size;
    }
    return 0;
}

bool mayLieAt(const Placement& placement, const Knowledge& knowledge) {
    if (knowledge.afloat(placement.size) == 0) return false;
    if (placement.cells.intersects(knowledge.noAfloatShip())) return false;
    if (placement.sides.intersects(knowledge.hits())) return false;
    if (placement.cells.within(knowledge.hits())) return false;
    // Starts at 1 because hits told no size fit a ship of any size.
    for (int size = 1; size <= kLargestShip; ++size) {
        if (size != placement.size && placement.cells.intersects(knowledge.hitsOfSize(size))) {
            return false;
        }
    }
    return true;
}

int randomCell(const CellMask& cells, Random& random) {
    if (cells.empty()) return -1;
    int wanted = random.below(cells.count());
    int found = 0;
    // The countdown meets zero once: a draw of 2 takes the third cell visited.
    cells.forEach([&](int index) {
        if (wanted-- == 0) found = index;
    });
    return found;
}

}  // namespace player
