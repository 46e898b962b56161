#pragma once
#include <cstdint>

inline constexpr int kStarCount = 250;

// A value in 0 .. n-1 from the program's one pseudo-random sequence, which
// starts alike at every run.
std::int16_t randomBelow(std::int16_t n);
// The sequence back to its start (for tests).
void resetRandom();

// A band of stars drifting right to left, each at the speed of its colour.
struct Starfield {
    std::int16_t x[kStarCount];
    std::int16_t y[kStarCount];
    std::int8_t colour[kStarCount];

    Starfield(std::int16_t baseY, std::int16_t rangeY);
    void step();
};
