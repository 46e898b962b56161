/*
 * Grows sets of board cells by their neighbours; connectedPart repeats the side step to flood out
 * from one cell.
 */
#include "player/cells.h"

namespace player {

namespace {

template <int kOffsets>
CellMask neighboursWithin(const CellMask& cells, const int (&offsets)[kOffsets][2]) {
    CellMask around;
    cells.forEach([&](int index) {
        const Cell cell = cellAt(index);
        for (const auto& offset : offsets) {
            const int x = cell.x + offset[0];
            const int y = cell.y + offset[1];
            // Tested as x and y, since right of cell 9 the index would be 10, the start of the
            // next row.
            if (insideBoard(x, y)) around.add(cellIndex({x, y}));
        }
    });
    return around.without(cells);
}

constexpr int kSides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kSidesAndCorners[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                        {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

}  // namespace

CellMask sideNeighbours(const CellMask& cells) {
    return neighboursWithin(cells, kSides);
}

CellMask allNeighbours(const CellMask& cells) {
    return neighboursWithin(cells, kSidesAndCorners);
}

// Grows from start until a pass adds nothing; start is in the result even when cells lacks it.
CellMask connectedPart(const CellMask& cells, int start) {
    CellMask part = CellMask::of(start);
    for (;;) {
        const CellMask grown = part | (sideNeighbours(part) & cells);
        if (grown == part) return part;
        part = grown;
    }
}

}  // namespace player
