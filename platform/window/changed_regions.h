#pragma once
// Which parts of a new picture differ from the one on show, as few
// rectangles as pay: painting only what changed keeps a cursor step or a
// typed character from costing a whole window's worth of pixels on a
// display that paints on the CPU.

#include <cstdint>

#include "platform/window/picture_geometry.h"
#include "screen/framebuffer.h"

namespace platform {

// At most this many rectangles per picture. A screen of moving stars
// changes a few pixels in each of hundreds of places: painting each on its
// own costs less than one box around them all (what is sent to the display
// is joined up again: joinForUpdate).
inline constexpr int kMaxChangedRegions = 512;

// Changes in a row with fewer unchanged columns than this between them are
// one span.
inline constexpr int kColumnsSplittingASpan = 64;

// A span joins a region when that paints no more than this many unchanged
// picture pixels: about what one more rectangle costs.
inline constexpr int kPixelsWorthARegion = 512;

// How many of the latest regions a span may join.
inline constexpr int kRecentRegionsSearched = 16;

// Pictures are compared a word of this many pixels at a time.
inline constexpr int kWordBytes = 8;
// Of two words of pixels that differ (their exclusive or), the index of the
// first pixel, in picture order, where they do.
int firstDifferingByte(std::uint64_t difference);
// The word with the byte at that index, in picture order, cleared.
std::uint64_t withByteCleared(std::uint64_t word, int byteIndex);

// Rectangles that hold every pixel marked changed in `picture`, found from
// the marks alone (no pixel is read): changes in a row close together are
// one span, and spans join into regions while that paints few unchanged
// pixels.
int markedRegions(const Framebuffer& picture, PaintRect* regions, int maxRegions);

// Rectangles that hold every pixel marked changed in `marks`.
int markedRegions(const ChangeMarks& marks, PaintRect* regions, int maxRegions);

// The display server copies this many pixels of the window's shared memory
// for about what it spends on one more rectangle to update, and each
// rectangle costs this program a request too.
inline constexpr int kPixelsWorthAnUpdate = 4096;

// Joins rectangles next to each other in the list into fewer, larger ones
// for the display to update, as long as a join covers no more than
// kPixelsWorthAnUpdate pixels that neither held. The joined ones are left at
// the front of `rects`; returns how many.
int joinForUpdate(PaintRect* rects, int count);

}  // namespace platform
