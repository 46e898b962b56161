#pragma once
// When the window thread paints. The benchmark builds put their own
// SDL_LockTexture and SDL_RenderPresent in front of SDL's (the window
// backend calls the first when it starts converting a picture and the
// second when it hands the finished one to the display), and likewise
// SDL_LockSurface and SDL_UpdateWindowSurfaceRects for a window painted
// without a renderer, so a paint's start and end are seen without touching
// the backend.

#include <cstddef>
#include <cstdint>

namespace paintwatch {

// One paint of the window thread, CLOCK_MONOTONIC: the texture is locked
// (start to locked), the picture's colour numbers are turned into its
// pixels (to unlocking), the renderer takes the pixels (to uploaded), draws
// the texture (to presenting) and shows it (to end).
struct Paint {
    std::int64_t startNs = 0;
    std::int64_t lockedNs = 0;
    std::int64_t unlockingNs = 0;
    std::int64_t uploadedNs = 0;
    std::int64_t presentingNs = 0;
    std::int64_t endNs = 0;
};

inline constexpr std::size_t kPaintsKept = 8192;

// Paints finished so far (also those past what is kept).
std::size_t paintsDone();
// Paint `index` (< paintsDone() and < kPaintsKept).
Paint paint(std::size_t index);
// Waits until more than `count` paints are done, at most timeoutMs.
bool waitForPaintsAbove(std::size_t count, int timeoutMs);

std::int64_t monotonicNs();

// Records the paint that the hooks have followed so far as done.
void finishPaint();

// The name of the SDL renderer the window made ("" before it made one).
const char* rendererName();

}  // namespace paintwatch
