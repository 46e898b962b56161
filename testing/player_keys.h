#pragma once
// Key bytes a player types, for scripted tests.
#include <string>

#include "testing/board_rows.h"

inline const std::string kEnterKey = "\r";
inline const std::string kEscapeKey = "\x1B";
inline const std::string kUpKey = std::string("\0H", 2);
inline const std::string kDownKey = std::string("\0P", 2);
inline const std::string kLeftKey = std::string("\0K", 2);
inline const std::string kRightKey = std::string("\0M", 2);
inline const std::string kDeleteKey = std::string("\0S", 2);

// Arrows that take a cursor from (fromX, fromY) to (toX, toY).
std::string arrowsBetween(int fromX, int fromY, int toX, int toY);

// Every key of a placement of this fleet from a cursor at (0, 0); the
// cursor ends on the last segment.
std::string placementKeys(const BoardRows& fleet);

// A valid fleet: one ship of five, one of four, two of three, three of two,
// four of one.
extern const BoardRows kValidFleet;
