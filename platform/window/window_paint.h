#pragma once
// The window's share of a paint, kept apart from SDL: which parts of a new
// picture differ from the one on show, and the picture's colour numbers
// turned into display pixels at the window's scale. Painting only what
// changed keeps a cursor step or a typed character from costing a whole
// window's worth of pixels on a display that paints on the CPU.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "screen/framebuffer.h"

namespace platform {

class ColourFills;

struct PaintRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const PaintRect&) const = default;
};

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

// The smallest rectangle holding both (an empty one holds nothing).
PaintRect unite(const PaintRect& a, const PaintRect& b);

// The display server copies this many pixels of the window's shared memory
// for about what it spends on one more rectangle to update, and each
// rectangle costs this program a request too.
inline constexpr int kPixelsWorthAnUpdate = 4096;

// Joins rectangles next to each other in the list into fewer, larger ones
// for the display to update, as long as a join covers no more than
// kPixelsWorthAnUpdate pixels that neither held. The joined ones are left at
// the front of `rects`; returns how many.
int joinForUpdate(PaintRect* rects, int count);

// Room for the changed parts of pictures on their way to the window
// thread: this many runs of kCellWidth pixels, as the marks hold them. A
// board drawn again as its cursor steps fits.
inline constexpr int kCellsInTransit = 16 * 1024;

// Rectangles that hold every pixel marked changed in `marks`.
int markedRegions(const ChangeMarks& marks, PaintRect* regions, int maxRegions);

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

// Pictures handed over at least this often come at a steady pace (the
// moving stars, some 45 a second), and the next one is looked for when it
// is due instead of being woken for.
inline constexpr std::chrono::milliseconds kSteadyPictureInterval{50};
// How long after it is due the next picture is looked for: the pace wavers
// by less.
inline constexpr std::chrono::milliseconds kLookAfterDue{1};

// When the window looks for the next picture by itself. On X11 waking the
// window thread is a message through the display server, which costs both
// threads and the server more than a look at the right moment.
class PictureCadence {
  public:
    using Clock = std::chrono::steady_clock;

    // A picture handed over at `handedAt` was taken.
    void took(Clock::time_point handedAt);
    // When to look for the next picture unwoken; none: wait to be woken.
    std::optional<Clock::time_point> nextLook() const { return nextLook_; }
    // A look found nothing, or the game was handed a key whose answer must
    // not wait for a look: until the next picture is taken, the window
    // waits to be woken.
    void stopLooking() { nextLook_.reset(); }

  private:
    std::optional<Clock::time_point> lastHandedAt_;
    std::optional<Clock::time_point> nextLook_;
};

// The largest whole multiple of the picture that fits the area, at least 1.
int wholeScaleFor(int areaWidth, int areaHeight);

// Where a new window goes on the display: in the middle, or in the middle
// of one half, so that two stations on one desktop do not cover each other.
enum class WindowPlace { Centre, LeftHalf, RightHalf };
// The window's rectangle within the display's usable area, at the largest
// whole multiple of the picture that its part of the area holds.
PaintRect windowRectFor(const PaintRect& usable, WindowPlace place);

struct WindowSize {
    int w = 0;
    int h = 0;

    bool operator==(const WindowSize&) const = default;
};

// A window's pixels cost four bytes each, so a window that the desktop, or
// anyone, makes tens of thousands of pixels wide would cost gigabytes. No
// window is worth more than one that fills the largest display (each side
// on its own, so that full screen fits on every display), nor less than
// the picture; with no display known, this many times the picture.
inline constexpr int kPicturesAcrossWithoutADisplay = 4;
WindowSize windowSizeCap(std::span<const WindowSize> displays);

// `asked`, each side cut down to the cap.
WindowSize cappedWindowSize(WindowSize asked, WindowSize cap);

// Where the picture goes in an output of this size: a whole multiple,
// centred; only an output smaller than the picture shrinks it, keeping its
// shape.
PaintRect pictureRectIn(int outputWidth, int outputHeight);

// The output pixels that show a part of the picture, when the whole picture
// is shown at `picture` (nearest-neighbour scaling).
PaintRect outputRectFor(const PaintRect& picture, const PaintRect& part);

// Writes the output pixels of `output` (as from outputRectFor: inside
// `picture`) from the picture's colour numbers through `palette`.
// `topLeft` is the output pixel at output.x, output.y and `pitchBytes` the
// length of an output row; a pixel is 4 or 2 bytes.
void paintScaled(const Framebuffer& frame, const std::uint32_t (&palette)[kPaletteSize],
                 std::uint32_t* topLeft, int pitchBytes, const PaintRect& picture,
                 const PaintRect& output);
void paintScaled(const Framebuffer& frame, const std::uint16_t (&palette)[kPaletteSize],
                 std::uint16_t* topLeft, int pitchBytes, const PaintRect& picture,
                 const PaintRect& output);

}  // namespace platform
