#pragma once
// Pictures from the game's thread to the window's: the changed runs of
// pixels, packed, or a whole picture, and the same changes taken at once
// for a picture that is shown without a hand-over.

#include <cstdint>

#include "platform/window/picture_geometry.h"
#include "screen/framebuffer.h"

namespace platform {

class ColourFills;

// Room for the changed parts of pictures on their way to the window
// thread: this many runs of kCellWidth pixels, as the marks hold them. A
// board drawn again as its cursor steps fits.
inline constexpr int kCellsInTransit = 16 * 1024;

// How pictures go from the game's thread to the window's, under whatever
// lock the two share. A picture goes as the runs of pixels its marks say
// changed, packed one after another: a screen of moving stars is some
// thousand runs, copied a word at a time, and the window thread reads
// them from a few kilobytes in a row instead of picking them out of a
// whole picture. Changes too large for that (a new screen) go as the whole
// picture, which the window compares with what it shows.
class PictureHandOver {
  public:
    PictureHandOver();

    // The game's side: every pixel of `picture` that changed since the
    // picture handed over before is marked in it. Returns whether any was.
    bool hand(const Framebuffer& picture);
    // A black picture, whole.
    void handBlack();
    // A picture was handed over and not taken yet.
    bool waiting() const { return wholeWaiting_ || cellCount_ > 0; }

    // The window's side: brings `shown` up to the latest picture handed
    // over and lists in `parts` (room for kMaxChangedRegions) rectangles
    // that hold every pixel that changed in it. Returns how many.
    //
    // When `fills` is given, it gets the changed pixels as runs of one
    // colour, unless a whole picture came; while it holds them all, no
    // parts are listed and 0 is returned.
    int takeInto(Framebuffer& shown, PaintRect* parts, ColourFills* fills = nullptr);

  private:
    bool addToTransit(const Framebuffer& picture);

    // Each run as its row times kCellsInARow plus its cell in the row, and
    // its pixels.
    std::uint16_t cellAt_[kCellsInTransit];
    std::uint64_t cellPixels_[kCellsInTransit];
    int cellCount_ = 0;
    bool wholeWaiting_ = false;
    Framebuffer whole_;
    // The window's side alone: the runs that changed in what it took, and
    // each one's place and pixels before.
    ChangeMarks taken_{};
    std::uint16_t firstAt_[kCellsInTransit];
    std::uint64_t firstWas_[kCellsInTransit];
};

// For a picture that is not handed over but shown at once: brings `shown`
// up to `picture` wherever its marks say it changed, and gives `fills` the
// changed pixels as runs of one colour (unless there are too many).
// Returns whether anything was marked.
bool takeMarkedInto(const Framebuffer& picture, Framebuffer& shown, ColourFills& fills);

}  // namespace platform
