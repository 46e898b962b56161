#pragma once
// Where the picture goes: the window's place and size on the displays,
// the picture's place in the window at a whole multiple of its size, and
// which output pixels show a part of it.

#include <span>

#include "screen/framebuffer.h"

namespace platform {

struct PaintRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const PaintRect&) const = default;
};

// The smallest rectangle holding both (an empty one holds nothing).
PaintRect unite(const PaintRect& a, const PaintRect& b);

// The largest whole multiple of the picture that fits the area, at least 1.
int wholeScaleFor(int areaWidth, int areaHeight);

// Where a new window goes on the display: in the middle, or in the middle
// of one half, so that two stations on one desktop do not cover each other.
enum class WindowPlace { Centre, LeftHalf, RightHalf };
// What a window manager's frame usually adds round a window: a title bar
// above, a border on the other sides. The window is sized and placed for
// a frame that large (a smaller one leaves a little more room).
inline constexpr int kFrameTopPx = 40;
inline constexpr int kFrameSidePx = 8;
// The window's rectangle within the display's usable area, at the largest
// whole multiple of the picture that its part of the area holds with its
// frame (at least the picture's own size).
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

}  // namespace platform
