#pragma once
#include <cstdint>

// The ship walk's stack of cells, each kept as x * 256 + y. It holds the
// path from the start cell to the current one, so it bounds the walk.
struct PILHAXY {
    static constexpr int kCapacity = 30;

    std::int16_t entries[kCapacity];
    std::uint8_t count;

    PILHAXY() : entries{}, count(0) {}
    // A push onto a full stack ends the run through the overflow path.
    void push(int x, int y);
    void pop() {
        if (count > 0) --count;
    }
    int isEmpty() const { return count == 0 ? 1 : 0; }
    int topX() const { return (entries[count - 1] >> 8) & 0xFF; }
    int topY() const { return entries[count - 1] & 0xFF; }
};

// Shows the overflow, serves the line once, tells the other station and
// ends the run.
[[noreturn]] void reportStackOverflow(int x, int y);
