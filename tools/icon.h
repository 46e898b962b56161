#pragma once
#include <cstdint>
#include <vector>

// The sizes the icon is drawn at, in pixels a side.
inline constexpr int kIconSizes[] = {64, 128};

// The program's icon, a piece of a board with a ship, a hit and a miss,
// drawn by the game's own board and graphics: size * size colours as
// 0xRRGGBB, row by row. `size` is 128 or a divisor of it.
std::vector<std::uint32_t> drawIcon(int size);
