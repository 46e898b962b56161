#include <cstdio>

#include "board/board.h"
#include "board/pilhaxy.h"
#include "game/lifecycle.h"
#include "link/dispatcher.h"
#include "link/framing.h"
#include "screen/status_box.h"

// The eight neighbours as (dx, dy) pairs, ended by a dx of 2.
extern const std::int16_t neighbourOffsets[];
const std::int16_t neighbourOffsets[] = {-1, -1, -1, 0, -1, 1, 0, -1, 0, 1, 1, -1, 1, 0, 1, 1, 2};

void PILHAXY::push(int x, int y) {
    if (count >= kCapacity) reportStackOverflow(x, y);
    entries[count] = static_cast<std::int16_t>(x * 256 + y);
    ++count;
}

void reportStackOverflow(int x, int y) {
    // A peer that keeps sending sinking reports while this path serves the
    // line could otherwise nest overflows without end.
    static bool reporting = false;
    const bool outermost = !reporting;
    // The mark belongs to this report only: when the end of the run is
    // unwound rather than final, the next overflow must serve the line again.
    struct ReportInProgress {
        bool owner;
        ~ReportInProgress() {
            if (owner) reporting = false;
        }
    } inProgress{outermost};
    reporting = true;

    std::snprintf(rxBuffer, sizeof rxBuffer, "PILHAXY:Stack overflow ao empilhar x: %d y: %d !", x,
                  y);
    showStatus(rxBuffer, 10, 10);
    if (outermost) pollRemote();
    sendMessage("COMP  Erro de Stack no outro computador. finalize.");
    quitGame(0);
}

std::uint8_t Board::walkShip(int x, int y, int mode) {
    if (!onBoard(x, y)) return 0;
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
        const std::uint8_t value = at(cx, cy);
        at(cx, cy) = CELL_WATER;
        switch (mode) {
            case 0:
                ++count;
                break;
            case 1:
                set(cx, cy, CELL_WATER);
                ++count;
                break;
            case 2:
                if (value == CELL_SHIP) ++count;
                break;
            case 3:
                markSurroundings(cx, cy);
                break;
            default:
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
            stack.pop();
            if (stack.isEmpty()) return static_cast<std::uint8_t>(count);
        }
    }
}

void Board::markSurroundings(int x, int y) {
    for (int i = 0; neighbourOffsets[i] != 2; i += 2) {
        const int nx = x + neighbourOffsets[i];
        const int ny = y + neighbourOffsets[i + 1];
        if (onBoard(nx, ny) && get(nx, ny) == CELL_WATER) set(nx, ny, CELL_MISS);
    }
}
