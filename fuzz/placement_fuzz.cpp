// Fuzz target: fleet placement, with arbitrary keys and an arbitrary line.
// A placement that ends must leave the required fleet on the board.

#include <string>

#include "fuzz/harness.h"
#include "game/game_state.h"
#include "game/placement.h"
#include "testing/player_keys.h"

namespace {

// A start a few segments short of a full fleet (kValidFleet, or these
// merged ships), so that the fuzzer reaches the fleet check and its refusal
// without having to find 25 placements.
constexpr BoardRows kMergedShips = {"SSSSSSSSSS", "..........", "SSS.SSS.SS", "..........",
                                    "SS.SS.S.S.", "..........", "..........", "..........",
                                    "..........", ".........."};

std::string placementPrefix(const BoardRows& fleet, int segments) {
    const std::string enter = "\r";
    const std::string right("\0M", 2);
    const std::string down("\0P", 2);
    std::string keys;
    int x = 0;
    int y = 0;
    int placed = 0;
    for (int row = 0; row < kBoardSize && placed < segments; ++row) {
        for (int column = 0; column < kBoardSize && placed < segments; ++column) {
            if (fleet[static_cast<std::size_t>(row)][column] != 'S') continue;
            // The cursor wraps, so moving right and down reaches every cell.
            for (; x != column; x = (x + 1) % kBoardSize) keys += right;
            for (; y != row; y = (y + 1) % kBoardSize) keys += down;
            keys += enter;
            ++placed;
        }
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const std::uint8_t options = input.byte();
    const int segments = input.byte() % 26;
    std::vector<Event> script;
    if ((options & 1) != 0) {
        const BoardRows& fleet = (options & 2) != 0 ? kMergedShips : kValidFleet;
        script.push_back(keysEvent(placementPrefix(fleet, segments)));
    }
    for (Event& event : readScript(input)) script.push_back(std::move(event));

    FuzzStation station;
    const FuzzStation::Ending ending = station.run(std::move(script), [] { placeFleet(); });
    if (ending == FuzzStation::Ending::Returned) {
        // Shots the dispatcher answered meanwhile may have hit segments.
        fuzzCheck(countCells(ownBoard, CELL_SHIP) + countCells(ownBoard, CELL_HIT) == 25,
                  "placement ended with other than 25 segments");
        fuzzCheck(countCells(ownBoard, CELL_CURSOR) == 0, "placement left the cursor on the board");
        fuzzCheck(isRequiredFleet(ownBoard),
                  "placement accepted a fleet that is not the required one");
    }
    sentTexts(station.takeSent());
    return 0;
}
