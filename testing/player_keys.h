#pragma once
// Key bytes a player types, for scripted tests.
#include <string>

#include "player/cells.h"
#include "screen/keys.h"
#include "testing/board_rows.h"

inline std::string keyString(int key) {
    return std::string(1, static_cast<char>(key));
}
inline std::string extendedKeyString(int scanCode) {
    return keyString(kExtendedKey) + keyString(scanCode);
}

inline const std::string kEnterKey = keyString(kEnter);
inline const std::string kEscapeKey = keyString(kEscape);
inline const std::string kUpKey = extendedKeyString(kArrowUp);
inline const std::string kDownKey = extendedKeyString(kArrowDown);
inline const std::string kLeftKey = extendedKeyString(kArrowLeft);
inline const std::string kRightKey = extendedKeyString(kArrowRight);
inline const std::string kDeleteKey = extendedKeyString(kDeleteScanCode);

// Arrows that take a cursor from (fromX, fromY) to (toX, toY).
std::string arrowsBetween(int fromX, int fromY, int toX, int toY);

// The cell a run of arrows takes a cursor to from (0, 0).
player::Cell cellOfArrows(const std::string& keys);

// Every key of a placement of this fleet from a cursor at (0, 0); the
// cursor ends on the last segment.
std::string placementKeys(const BoardRows& fleet);

// A valid fleet: one ship of five, one of four, two of three, three of two,
// four of one.
extern const BoardRows kValidFleet;
// The same fleet upside down: the other station's in the whole games.
extern const BoardRows kValidFleetUpsideDown;
