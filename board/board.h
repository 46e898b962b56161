#pragma once
#include <cstdint>

#include "board/geometry.h"

// Cell values are palette colours and are painted as they are.
inline constexpr std::uint8_t CELL_WATER = 1;
inline constexpr std::uint8_t CELL_HIT = 8;
inline constexpr std::uint8_t CELL_MISS = 9;
inline constexpr std::uint8_t CELL_SHIP = 12;
inline constexpr std::uint8_t CELL_SPLASH = 14;
inline constexpr std::uint8_t CELL_CURSOR = 15;

inline constexpr int kBoardSize = 10;

// What the ship walk does at each cell of the ship it walks.
enum class WalkMode : int {
    Size = 0,              // counts it: the ship's size
    Clear = 1,             // turns it to water and counts it
    IntactSegments = 2,    // counts it if not yet hit
    MarkSurroundings = 3,  // marks the untried water beside it as known
};

// Ten by ten cells, stored column by column: cell (x, y) at x * 10 + y.
struct Board {
    std::uint8_t cells[kBoardSize * kBoardSize];
    std::int16_t originX;
    std::int16_t originY;
    std::int16_t curX;
    std::int16_t curY;

    Board(std::int16_t originXPixels, std::int16_t originYPixels);

    std::uint8_t get(int x, int y) const;
    void set(int x, int y, std::uint8_t value);
    bool contains(std::uint8_t value) const;
    // A shot at (x, y): water becomes a splash and answers a miss, a ship
    // segment becomes a hit and answers a ship, any other cell stays and
    // answers itself. Returns the answer, the cell the shooter marks.
    std::uint8_t takeShot(int x, int y);
    std::uint8_t cursorX() const { return static_cast<std::uint8_t>(curX); }
    std::uint8_t cursorY() const { return static_cast<std::uint8_t>(curY); }
    void draw() const;
    void drawCell(int x, int y, std::uint8_t value) const;

    // Walks the ship (side-connected non-water group) holding (x, y).
    std::uint8_t walkShip(int x, int y, WalkMode mode);
    // Marks untried water at the sides of (x, y) as known water; the
    // corners stay untried, as another ship may lie there.
    void markSurroundings(int x, int y);
};

// What the other station may send for a cell. A shot is answered with a
// miss or a hit, or, at a cell shot before, with its splash or its hit; a
// peek shows what an own board holds. Anything else is damage or a lie,
// and painting it (the cursor's white among others) would show what is
// not there.
bool isShotAnswer(std::uint8_t value);
bool isOwnBoardValue(std::uint8_t value);

inline bool onBoard(int x, int y) {
    return x >= 0 && x < kBoardSize && y >= 0 && y < kBoardSize;
}
