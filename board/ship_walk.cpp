/*
 * Walks a ship depth first from one of its cells. walkShip turns segments to water in a private
 * copy as it visits them, so none is entered twice, while the stack keeps the way back. The mode
 * decides what a visit counts or writes to the real board.
 */
#include "board/ship_walk.h"

#include "board/board.h"

// The four side neighbours as (dx, dy) pairs, ended by a dx of 2. Only
// they are water for certain beside a sunk ship: ships never touch side
// by side (they would be one ship), but a corner may hold another one.
extern const std::int16_t neighbourOffsets[];
const std::int16_t neighbourOffsets[] = {-1, 0, 0, -1, 0, 1, 1, 0, 2};

namespace {

StackOverflowHandler stackOverflowHandler = nullptr;

}  // namespace

void setStackOverflowHandler(StackOverflowHandler handler) {
    stackOverflowHandler = handler;
}

void PILHAXY::push(int x, int y) {
    if (count >= kCapacity) {
        if (stackOverflowHandler) stackOverflowHandler(x, y);
        return;
    }
    // Cell (3, 4) becomes 772; topX gets 3 back from 772 >> 8 and topY 4 from the low byte.
    entries[count] = static_cast<std::int16_t>(x * 256 + y);
    ++count;
}

std::uint8_t Board::walkShip(int x, int y, WalkMode mode) {
    if (!onBoard(x, y)) return 0;
    // Marks made on the real board during the walk never reach this copy, so they can't steer it.
    std::uint8_t work[kBoardSize * kBoardSize];
    for (int i = 0; i < kBoardSize * kBoardSize; ++i) {
        const std::uint8_t cell = cells[i];
        work[i] = (cell == CELL_SPLASH || cell == CELL_MISS) ? CELL_WATER : cell;
    }
    auto at = [&work](int cx, int cy) -> std::uint8_t& { return work[cx * kBoardSize + cy]; };

    PILHAXY stack;
    int count = 0;
    if (at(x, y) == CELL_WATER) return 0;

    auto visit = [&](int cx, int cy) {
        stack.push(cx, cy);
        // Read before the cell is cleared, or IntactSegments would find only water.
        const std::uint8_t value = at(cx, cy);
        at(cx, cy) = CELL_WATER;
        switch (mode) {
            case WalkMode::Size:
                ++count;
                break;
            case WalkMode::Clear:
                set(cx, cy, CELL_WATER);
                ++count;
                break;
            case WalkMode::IntactSegments:
                if (value == CELL_SHIP) ++count;
                break;
            case WalkMode::MarkSurroundings:
                // Nothing is counted in this mode, so the walk returns 0.
                markSurroundings(cx, cy);
                break;
        }
    };

    visit(x, y);
    for (;;) {
        const int tx = stack.topX();
        const int ty = stack.topY();
        if (tx > 0 && at(tx - 1, ty) != CELL_WATER) {
            visit(tx - 1, ty);
        } else if (tx < kBoardSize - 1 && at(tx + 1, ty) != CELL_WATER) {
            visit(tx + 1, ty);
        } else if (ty < kBoardSize - 1 && at(tx, ty + 1) != CELL_WATER) {
            visit(tx, ty + 1);
        } else if (ty > 0 && at(tx, ty - 1) != CELL_WATER) {
            visit(tx, ty - 1);
        } else {
            // A dead end: step back to try the earlier cell's other sides. Testing for empty
            // straight after the pop keeps topX and topY from reading below the first entry.
            stack.pop();
            if (stack.isEmpty()) return static_cast<std::uint8_t>(count);
        }
    }
}

void Board::markSurroundings(int x, int y) {
    for (int i = 0; neighbourOffsets[i] != 2; i += 2) {
        const int nx = x + neighbourOffsets[i];
        const int ny = y + neighbourOffsets[i + 1];
        // Only plain water on the real board becomes a miss, so the ship's own segments and
        // earlier splashes keep their values.
        if (onBoard(nx, ny) && get(nx, ny) == CELL_WATER) set(nx, ny, CELL_MISS);
    }
}
