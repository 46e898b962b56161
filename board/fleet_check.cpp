#include "board/fleet_check.h"

FleetCheck checkFleet(const Board& fleet) {
    Board scratch(kTargetBoardX, kTargetBoardY);
    scratch.draw();
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) scratch.set(x, y, fleet.get(x, y));
    }
    scratch.draw();

    std::uint8_t counted[kLargestShip + 1] = {};
    bool oddSize = false;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            // The walk takes splashes and misses for water; so does the scan,
            // or a shot that reached the board early (from a damaged line)
            // would spoil every fleet.
            const std::uint8_t cell = scratch.get(x, y);
            if (cell == CELL_WATER || cell == CELL_SPLASH || cell == CELL_MISS) continue;
            const int size = scratch.walkShip(x, y, WalkMode::Clear);
            scratch.draw();
            if (size >= 1 && size <= kLargestShip) {
                ++counted[size];
            } else {
                oddSize = true;
            }
        }
    }
    if (oddSize) return FleetCheck::Invalid;
    for (int size = 1; size <= kLargestShip; ++size) {
        if (counted[size] != kShipsOfSize[size]) return FleetCheck::Invalid;
    }
    return FleetCheck::Valid;
}
