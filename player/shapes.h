#pragma once
// Every shape a ship may take, and every place on the board it may lie.
//
// A ship of n segments is any side-connected set of n cells: a fixed
// polyomino, so a shape turned or mirrored counts as another shape. There
// are 1, 2, 6, 19 and 63 of them for n = 1 to 5, and 6,233 placements of
// them on the board. Each placement carries its cells and the cells that
// share a side with it, which another ship may not use.
#include <optional>
#include <span>
#include <vector>

#include "player/cells.h"

namespace player {

inline constexpr int kLargestShip = 5;
// The fleet: four ships of one segment, three of two, two of three, one of
// four and one of five.
inline constexpr int kShipsOfSize[kLargestShip + 1] = {0, 4, 3, 2, 1, 1};
inline constexpr int kShipCount = 11;
inline constexpr int kFleetSegments = 25;

// Which shapes a fleet is drawn from, or a shooter expects.
enum class ShipShapes { FreeForm, Straight };

struct Shape {
    std::vector<Cell> cells;  // from (0, 0), the leftmost column and top row used
    int widthCells = 0;
    int heightCells = 0;
    bool straight = false;  // one row or one column
};

struct Placement {
    CellMask cells;
    CellMask sides;  // cells sharing a side with the ship, outside it
    int id = 0;      // its index in allPlacements()
    int size = 0;
    int shape = 0;  // its index in shapesOfSize(size)
    bool straight = false;
};

// The fixed polyominoes of `size` segments, 1 to kLargestShip, in a fixed order.
const std::vector<Shape>& shapesOfSize(int size);
// Every placement of every shape, by size, then shape, then position.
const std::vector<Placement>& allPlacements();
std::span<const Placement> placementsOfSize(int size);
std::span<const Placement> placementsOfShape(int size, int shape);
// The placement that covers exactly `cells`, if the cells form a ship shape.
std::optional<int> findPlacement(const CellMask& cells);

}  // namespace player
