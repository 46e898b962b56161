/*
 * Builds the key bytes that steer a cursor over a board, and reads such bytes back into a cell.
 * Placement strings chain these moves from (0, 0), each starting where the last one ended.
 */
#include "testing/player_keys.h"

const BoardRows kValidFleet = {
    "SSSSS.SSSS", "..........", "SSS.SSS.SS", "..........", "SS.SS.S.S.",
    "..........", "S.S.......", "..........", "..........", "..........",
};

const BoardRows kValidFleetUpsideDown = {
    "..........", "..........", "..........", "S.S.......", "..........",
    "SS.SS.S.S.", "..........", "SSS.SSS.SS", "..........", "SSSSS.SSSS",
};

std::string arrowsBetween(int fromX, int fromY, int toX, int toY) {
    std::string keys;
    // At most one loop of each pair runs; equal coordinates add no keys.
    for (int x = fromX; x < toX; ++x) keys += kRightKey;
    for (int x = fromX; x > toX; --x) keys += kLeftKey;
    for (int y = fromY; y < toY; ++y) keys += kDownKey;
    for (int y = fromY; y > toY; --y) keys += kUpKey;
    return keys;
}

player::Cell cellOfArrows(const std::string& keys) {
    player::Cell cell;
    // An arrow is two bytes, the prefix and then its scan code, so a one-byte key among them would
    // shift the pairs.
    for (std::size_t i = 0; i + 1 < keys.size(); i += 2) {
        const int scanCode = keys[i + 1];
        cell.x += scanCode == kArrowRight ? 1 : scanCode == kArrowLeft ? -1 : 0;
        cell.y += scanCode == kArrowDown ? 1 : scanCode == kArrowUp ? -1 : 0;
    }
    return cell;
}

std::string placementKeys(const BoardRows& fleet) {
    std::string keys;
    int x = 0;
    int y = 0;
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            if (fleet[static_cast<std::size_t>(row)][column] != 'S') continue;
            // In kValidFleet, going from (9, 0) to the next segment at (0, 2) takes nine lefts,
            // two downs and Enter.
            keys += arrowsBetween(x, y, column, row) + kEnterKey;
            x = column;
            y = row;
        }
    }
    return keys;
}
