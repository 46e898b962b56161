#pragma once
// Drives a real line the way the game polls it: short byte waits, each
// drive given up after a bound so that a line that stalls fails the test
// rather than hanging it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/line.h"

// How long each byte wait lasts, and how long a whole drive may take.
inline constexpr int kDrivenByteWaitMs = 20;
inline constexpr int kDriveBoundMs = 5000;

// Up to count bytes, fewer when the bound passes first.
std::vector<std::uint8_t> readFromLine(LineSurface& line, std::size_t count);

// Polls the line until it reports the loss; false when the bound passes first.
bool becomesLost(LineSurface& line);
