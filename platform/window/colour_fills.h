#pragma once
// The pixels that changed between two pictures, as runs of one colour each
// for a display that fills rectangles itself. A screen of moving stars
// changes about a thousand pixels a picture: sent as filled rectangles they
// are some eight kilobytes that the display server draws without a reply,
// where sending the window's own pixels from shared memory means waiting
// for the server to be done with them and writing memory the server reads.

#include <array>
#include <cstdint>

#include "platform/window/picture_geometry.h"
#include "screen/framebuffer.h"

namespace platform {

// At most this many runs go to the display as fills; a larger change is
// cheaper sent as pixels.
inline constexpr int kMaxColourFills = 2048;

class ColourFills {
  public:
    // Nothing found yet, and what is found can be sent.
    void clear();
    // What changes this time cannot be sent as fills.
    void giveUp() { usable_ = false; }
    // The kCellWidth pixels of row y from x on go from `was` to `now`
    // (each a word of colour numbers in picture order): adds the longest
    // runs of changed pixels that now show one colour. Gives up when there
    // is no room left.
    void addCell(int x, int y, std::uint64_t was, std::uint64_t now);
    // Groups the runs by their colour; called once all rows are in.
    void group();

    // Whether the runs found hold every change.
    bool usable() const { return usable_; }
    // The runs of colour number `colour`, in picture pixels, once grouped.
    const PaintRect* begin(int colour) const { return grouped_ + starts_[colour]; }
    int countOf(int colour) const { return starts_[colour + 1] - starts_[colour]; }
    int count() const { return runCount_; }

  private:
    std::array<int, kPaletteSize + 1> starts_{};
    int runCount_ = 0;
    bool usable_ = true;
    PaintRect runs_[kMaxColourFills];
    std::uint8_t colours_[kMaxColourFills];
    PaintRect grouped_[kMaxColourFills];
};

// Whether the picture, shown at `picture`, is at a whole multiple of its
// size: only then is each picture pixel a rectangle of output pixels.
bool shownAtWholeMultiple(const PaintRect& picture);

// The output rectangle that shows a run of picture pixels, with the picture
// shown at `picture` at a whole multiple of its size.
PaintRect outputRectForRun(const PaintRect& picture, const PaintRect& run);

}  // namespace platform
