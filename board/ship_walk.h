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
    bool isEmpty() const { return count == 0; }
    int topX() const { return (entries[count - 1] >> 8) & 0xFF; }
    int topY() const { return entries[count - 1] & 0xFF; }
};

// What happens when a walk's stack is full and (x, y) would not fit: the
// game shows the overflow and ends the run there. Should the handler
// return, or none be installed, the push is refused and the walk goes on.
using StackOverflowHandler = void (*)(int x, int y);
void setStackOverflowHandler(StackOverflowHandler handler);
