#pragma once
// The benchmark build's own operator new: it counts what the game asks of
// the heap while counting is on, on the thread that turned it on. What the
// doubles and the harness allocate around the game is theirs, not the
// game's: they run inside a HarnessScope.

#include <cstddef>
#include <cstdint>

namespace heapcount {

// Counting covers the calling thread only.
void startCounting();
void stopCounting();
bool counting();

// Allocations and bytes the game asked for while counting.
std::uint64_t countedAllocations();
std::uint64_t countedBytes();
void resetCounted();

// Bytes held on the heap by the whole process, by anyone, right now.
std::int64_t liveBytes();

// Marks code that is not the game's.
class HarnessScope {
  public:
    HarnessScope();
    ~HarnessScope();
    HarnessScope(const HarnessScope&) = delete;
    HarnessScope& operator=(const HarnessScope&) = delete;
};

// Where the game was (a text the harness keeps up to date) when it made
// its first few counted allocations, with the call stack, so that a figure
// above zero comes with its cause.
inline constexpr int kSitesKept = 8;
inline constexpr int kSiteFrames = 24;
struct Site {
    std::size_t bytes = 0;
    char where[96] = {};
    void* frames[kSiteFrames] = {};
    int frameCount = 0;
};
void setWhere(const char* text);
int sitesKept();
const Site& site(int index);
// Writes the kept sites with their symbolised stacks to a file descriptor.
void writeSites(int fd);

}  // namespace heapcount
