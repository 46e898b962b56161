#pragma once
// The named changes a shot makes to the game's state, fired or received,
// whichever exchange on the line carried it: the plain protocol's or a line
// extension's. Only these change the boards and the half-turn's count for
// a shot.

#include <cstdint>
#include <optional>

// What a shot at our board did, and what the shooter is told.
enum class ShotReport : std::uint8_t { None, Hit, Sunk };
struct LandedShot {
    std::uint8_t answer;  // the cell value the shooter marks
    ShotReport report;    // for a hit: whether the ship still floats
    int shipSize;         // for a hit: the ship's segments, hit ones included
};

// Whether the half-turn we receive has taken its shots: three, or, once
// both stations have agreed that the last segment ends the game, the one
// that left our fleet without an intact segment.
bool receivingHalfTurnOver();

// A shot from the other station at (x, y) of our board, if one may land
// now (we receive, three a half-turn): the cell changes, the board is
// drawn and the shot counted. Nothing when it may not land; it is then
// not answered. A cell off the board lands nowhere but still counts, and
// answers as open water.
std::optional<LandedShot> landShot(int x, int y);

// Whether a shot at (x, y) of the target board would be spent on a cell
// whose content is known already (a hit, a miss, water beside a sunk
// ship): the salvo look refuses it, while any cell is still untried. The
// design look spends it like any other.
bool shotWouldTellNothing(int x, int y);

// The answer to our shot at (x, y): stored on the target board when it is
// one a station sends, counted, drawn and told to observers.
void storeShotAnswer(int x, int y, std::uint8_t answer);
