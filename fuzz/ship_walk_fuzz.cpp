// Fuzz target: the ship walk in every mode and the marking of a cell's
// surroundings, on arbitrary boards from arbitrary cells, each checked
// against a plain search of the same group.

#include <cstring>
#include <string>

#include "fuzz/harness.h"

namespace {

// A walk that does not return is accepted only for a group larger than this; a group of 30 cells
// or fewer must finish.
constexpr std::size_t kWalkStackCells = 30;

// Mostly cells on or just off the board, now and then far off it.
int coordinateFrom(std::uint8_t selector) {
    // Selectors below 0xF0 give -1 to kBoardSize, so both edges are overstepped by one: 0 gives
    // -1. The rest are read as signed, 0xF0 giving -16.
    return selector < 0xF0 ? selector % (kBoardSize + 2) - 1 : static_cast<std::int8_t>(selector);
}

int modeFrom(std::uint8_t selector) {
    // Mode 4 and the negative modes (0xF0 gives -16) match no case in checkWalk, which then
    // expects a result of 0 and an unchanged board.
    return selector < 0xF0 ? selector % 5 : static_cast<std::int8_t>(selector);
}

bool sameCells(const Board& a, const Board& b) {
    return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0;
}

std::string describe(const Board& board, int x, int y, int mode) {
    std::string text = "x " + std::to_string(x) + " y " + std::to_string(y) + " mode " +
                       std::to_string(mode) + " cells";
    // Appended piecewise: GCC 12 warns falsely (-Wrestrict) on " " + string.
    for (std::uint8_t cell : board.cells) {
        text += ' ';
        text += std::to_string(cell);
    }
    return text;
}

// Walks a copy of the board and compares it, and the returned count, with a model built from
// groupAt on the untouched original.
void checkWalk(const Board& before, int x, int y, int mode, FuzzStation& station) {
    Board board = before;
    std::uint8_t result = 0;
    const FuzzStation::Ending ending =
        station.run({}, [&] { result = board.walkShip(x, y, static_cast<WalkMode>(mode)); });
    const std::vector<int> group = groupAt(before, x, y);
    const std::string detail = describe(before, x, y, mode);
    sentTexts(station.takeSent());
    if (ending != FuzzStation::Ending::Returned) {
        // Neither count nor board is compared after a walk that did not return. A larger group
        // whose walk does return is still checked in full.
        fuzzCheck(group.size() > kWalkStackCells, "the walk overflowed on a group that fits",
                  detail);
        return;
    }
    Board expected = before;
    std::size_t expectedResult = 0;
    switch (mode) {
        case 0:
            expectedResult = group.size();
            break;
        case 1:
            expectedResult = group.size();
            for (int index : group) expected.cells[index] = CELL_WATER;
            break;
        case 2:
            // The group may also hold cells that are not CELL_SHIP; this mode counts only those
            // that are.
            for (int index : group) expectedResult += before.cells[index] == CELL_SHIP ? 1 : 0;
            break;
        case 3:
            for (int index : group) {
                // Cells are stored column by column: with a board size of 10, index 37 is x 3, y
                // 7.
                const int cx = index / kBoardSize;
                const int cy = index % kBoardSize;
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        // Only water turns into a miss, so the group's other neighbours keep their
                        // value. The expected result stays 0.
                        if (onBoard(cx + dx, cy + dy) &&
                            before.get(cx + dx, cy + dy) == CELL_WATER) {
                            expected.set(cx + dx, cy + dy, CELL_MISS);
                        }
                    }
                }
            }
            break;
        default:
            break;
    }
    fuzzCheck(result == expectedResult, "the walk counted the group wrong", detail);
    fuzzCheck(sameCells(board, expected), "the walk left the board wrong", detail);
}

// Unlike walk mode 3, this covers the eight neighbours of one cell and leaves the cell itself
// alone, even if it is water. The cell may lie off the board: from x -1, y 0 the cells (0,0) and
// (0,1) can still be marked.
void checkSurroundings(const Board& before, int x, int y) {
    Board board = before;
    board.markSurroundings(x, y);
    Board expected = before;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const bool neighbour = dx != 0 || dy != 0;
            if (neighbour && onBoard(x + dx, y + dy) && before.get(x + dx, y + dy) == CELL_WATER) {
                expected.set(x + dx, y + dy, CELL_MISS);
            }
        }
    }
    fuzzCheck(sameCells(board, expected), "the surroundings were marked wrong",
              describe(before, x, y, 3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    Board board(350, 20);
    // The board is read first, then x, y and mode; another order would change what stored inputs
    // mean.
    fillBoardFrom(board, input);
    const int x = coordinateFrom(input.byte());
    const int y = coordinateFrom(input.byte());
    const int mode = modeFrom(input.byte());
    FuzzStation station;
    checkWalk(board, x, y, mode, station);
    checkSurroundings(board, x, y);
    return 0;
}
