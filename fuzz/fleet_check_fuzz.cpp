// Fuzz target: the fleet check on arbitrary boards, against a plain count
// of the ships on them. The board checked stays as it was.

#include <algorithm>
#include <cstring>
#include <string>

#include "board/fleet_check.h"
#include "fuzz/harness.h"
#include "game/game_state.h"

namespace {

constexpr std::size_t kWalkStackCells = 30;

std::size_t largestGroup(const Board& board) {
    std::size_t largest = 0;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y)
            largest = std::max(largest, groupAt(board, x, y).size());
    }
    return largest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    FuzzStation station;
    fillBoardFrom(ownBoard, input);
    const Board before = ownBoard;
    FleetCheck result = FleetCheck::Invalid;
    const FuzzStation::Ending ending =
        station.run({}, [&result] { result = checkFleet(ownBoard); });
    std::string cells;
    // Appended piecewise: GCC 12 warns falsely (-Wrestrict) on " " + string.
    for (std::uint8_t cell : before.cells) {
        cells += ' ';
        cells += std::to_string(cell);
    }
    fuzzCheck(std::memcmp(before.cells, ownBoard.cells, sizeof before.cells) == 0,
              "the fleet check changed the board it checked", cells);
    sentTexts(station.takeSent());
    if (ending != FuzzStation::Ending::Returned) {
        fuzzCheck(largestGroup(before) > kWalkStackCells,
                  "the fleet check overflowed on ships that fit the walk", cells);
        return 0;
    }
    fuzzCheck(result == (isRequiredFleet(before) ? FleetCheck::Valid : FleetCheck::Invalid),
              "the fleet check judged the fleet wrong", cells);
    return 0;
}
