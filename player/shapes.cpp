/*
 * Grows the ship shapes once, size by size, then slides each over the board and stores where it
 * fits in one flat vector. Sizes and shapes follow one another there, so the placements of a size
 * or of a shape are one contiguous run that the lookups hand out as a span, without copying. The
 * lookups read one catalogue, built at the first call and constant from then on, which keeps spans
 * and ids valid.
 */
#include "player/shapes.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace player {

namespace {

using CellList = std::vector<std::pair<int, int>>;

// Moved so that its leftmost column and top row are 0, and sorted: two
// lists of the same fixed shape come out equal.
CellList normalised(CellList cells) {
    // The list must not be empty, as front() needs a cell. For example (0, 0), (-1, 0) becomes (0,
    // 0), (1, 0).
    int left = cells.front().first;
    int top = cells.front().second;
    for (const auto& [x, y] : cells) {
        left = std::min(left, x);
        top = std::min(top, y);
    }
    for (auto& [x, y] : cells) {
        x -= left;
        y -= top;
    }
    std::sort(cells.begin(), cells.end());
    return cells;
}

// A connected shape has some cell whose removal leaves it connected, so adding one side neighbour
// to every smaller shape reaches them all. The set drops repeats: the four ways to extend a single
// cell give two shapes, one lying and one standing. Entry 0 stays empty.
std::array<std::vector<Shape>, kLargestShip + 1> growShapes() {
    std::array<std::vector<Shape>, kLargestShip + 1> bySize;
    std::set<CellList> previous = {{{0, 0}}};
    for (int size = 1; size <= kLargestShip; ++size) {
        if (size > 1) {
            std::set<CellList> grown;
            for (const CellList& shape : previous) {
                for (const auto& [x, y] : shape) {
                    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                    for (const auto& step : steps) {
                        const std::pair<int, int> added{x + step[0], y + step[1]};
                        if (std::find(shape.begin(), shape.end(), added) != shape.end()) continue;
                        CellList bigger = shape;
                        bigger.push_back(added);
                        grown.insert(normalised(std::move(bigger)));
                    }
                }
            }
            // Replaced only after the loop, which is still reading the smaller shapes.
            previous = std::move(grown);
        }
        for (const CellList& cells : previous) {
            Shape shape;
            bool oneColumn = true;
            bool oneRow = true;
            for (const auto& [x, y] : cells) {
                shape.cells.push_back({x, y});
                shape.widthCells = std::max(shape.widthCells, x + 1);
                shape.heightCells = std::max(shape.heightCells, y + 1);
                // Normalised cells touch column 0 and row 0, so a single column has x at 0
                // throughout. A lone cell passes both tests and counts as straight.
                oneColumn = oneColumn && x == 0;
                oneRow = oneRow && y == 0;
            }
            shape.straight = oneColumn || oneRow;
            bySize[size].push_back(std::move(shape));
        }
    }
    return bySize;
}

struct Catalogue {
    std::array<std::vector<Shape>, kLargestShip + 1> shapes;
    std::vector<Placement> placements;
    // placements[firstOfShape[size][shape]] is the shape's first placement;
    // one more entry per size closes the last shape's range.
    std::array<std::vector<int>, kLargestShip + 1> firstOfShape;

    Catalogue() : shapes(growShapes()) {
        for (int size = 1; size <= kLargestShip; ++size) {
            for (int shapeIndex = 0; shapeIndex < static_cast<int>(shapes[size].size());
                 ++shapeIndex) {
                // Size 1 has one shape with kSideCells * kSideCells placements, so its list ends
                // up as 0 and that product.
                firstOfShape[size].push_back(static_cast<int>(placements.size()));
                const Shape& shape = shapes[size][shapeIndex];
                for (int top = 0; top + shape.heightCells <= kSideCells; ++top) {
                    for (int left = 0; left + shape.widthCells <= kSideCells; ++left) {
                        Placement placement;
                        for (const Cell& cell : shape.cells) {
                            placement.cells.add(cellIndex({left + cell.x, top + cell.y}));
                        }
                        placement.sides = sideNeighbours(placement.cells);
                        // Read before the push_back, so the id equals the index the placement
                        // gets.
                        placement.id = static_cast<int>(placements.size());
                        placement.size = size;
                        placement.shape = shapeIndex;
                        placement.straight = shape.straight;
                        placements.push_back(placement);
                    }
                }
            }
            firstOfShape[size].push_back(static_cast<int>(placements.size()));
        }
    }
};

const Catalogue& catalogue() {
    static const Catalogue built;
    return built;
}

}  // namespace

const std::vector<Shape>& shapesOfSize(int size) {
    return catalogue().shapes[size];
}

const std::vector<Placement>& allPlacements() {
    return catalogue().placements;
}

std::span<const Placement> placementsOfSize(int size) {
    const Catalogue& all = catalogue();
    // The size must be 1 to kLargestShip: the list for size 0 is empty and has no front().
    const int first = all.firstOfShape[size].front();
    const int end = all.firstOfShape[size].back();
    return std::span<const Placement>(all.placements).subspan(first, end - first);
}

std::span<const Placement> placementsOfShape(int size, int shape) {
    const Catalogue& all = catalogue();
    const int first = all.firstOfShape[size][shape];
    const int end = all.firstOfShape[size][shape + 1];
    return std::span<const Placement>(all.placements).subspan(first, end - first);
}

std::optional<int> findPlacement(const CellMask& cells) {
    const int size = cells.count();
    // Keeps an empty or oversized mask away from placementsOfSize, whose ranges exist only for
    // these sizes.
    if (size < 1 || size > kLargestShip) return std::nullopt;
    for (const Placement& placement : placementsOfSize(size)) {
        if (placement.cells == cells) return placement.id;
    }
    return std::nullopt;
}

}  // namespace player
