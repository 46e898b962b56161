#pragma once
#include <cstdint>

// Cell values are palette colours and are painted as they are.
inline constexpr std::uint8_t CELL_WATER = 1;
inline constexpr std::uint8_t CELL_HIT = 8;
inline constexpr std::uint8_t CELL_MISS = 9;
inline constexpr std::uint8_t CELL_SHIP = 12;
inline constexpr std::uint8_t CELL_SPLASH = 14;
inline constexpr std::uint8_t CELL_CURSOR = 15;

inline constexpr int kBoardSize = 10;
inline constexpr int kCellPitch = 25;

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
    int contains(std::uint8_t value) const;
    std::uint8_t cursorX() const { return static_cast<std::uint8_t>(curX); }
    std::uint8_t cursorY() const { return static_cast<std::uint8_t>(curY); }
    void draw() const;
    void drawCell(int x, int y, std::uint8_t value) const;

    // The keyboard loop over this board; returns the deciding key.
    std::uint8_t steerCursor();
    // Walks the ship (side-connected non-water group) holding (x, y).
    std::uint8_t walkShip(int x, int y, int mode);
    // Marks untried water around (x, y) as known water.
    void markSurroundings(int x, int y);
};

inline bool onBoard(int x, int y) {
    return x >= 0 && x < kBoardSize && y >= 0 && y < kBoardSize;
}
