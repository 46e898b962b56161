/*
 * Works out in whole numbers where the window goes on a display, where the picture goes in the
 * window, and which output pixels show a part of it. A window is placed by windowRectFor at a
 * whole scale; once its real size is known, pictureRectIn fits the picture into it, and
 * outputRectFor maps parts through that rectangle. The functions keep no state, and a rectangle's
 * x + w and y + h lie one past its last pixel.
 */
#include "platform/window/picture_geometry.h"

#include <algorithm>

namespace platform {
namespace {

// Rounds up only for a numerator of zero or more and a positive denominator.
int ceilDiv(int numerator, int denominator) {
    return (numerator + denominator - 1) / denominator;
}

}  // namespace

PaintRect unite(const PaintRect& a, const PaintRect& b) {
    // An empty rectangle's position must not stretch the result.
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w);
    const int y1 = std::max(a.y + a.h, b.y + b.h);
    return PaintRect{x0, y0, x1 - x0, y1 - y0};
}

int wholeScaleFor(int areaWidth, int areaHeight) {
    return std::max(1, std::min(areaWidth / kScreenWidth, areaHeight / kScreenHeight));
}

PaintRect windowRectFor(const PaintRect& usable, WindowPlace place) {
    PaintRect area = usable;
    if (place != WindowPlace::Centre) {
        area.w = usable.w / 2;
        // Measured from the right edge, so an odd width leaves its middle column to neither half:
        // of 1921, the halves start at 0 and 961, each 960 wide.
        if (place == WindowPlace::RightHalf) area.x = usable.x + usable.w - area.w;
    }
    // The window manager's frame comes round the window: the window and
    // its frame together must fit, title bar included.
    const int frameWidth = 2 * kFrameSidePx;
    const int frameHeight = kFrameTopPx + kFrameSidePx;
    const int scale = wholeScaleFor(area.w - frameWidth, area.h - frameHeight);
    PaintRect window{0, 0, kScreenWidth * scale, kScreenHeight * scale};
    // When even scale 1 does not fit, the offset stays at 0: the frame keeps to the area's top
    // left corner and the excess runs off to the right and bottom.
    window.x = area.x + std::max(0, (area.w - window.w - frameWidth) / 2) + kFrameSidePx;
    window.y = area.y + std::max(0, (area.h - window.h - frameHeight) / 2) + kFrameTopPx;
    return window;
}

WindowSize windowSizeCap(std::span<const WindowSize> displays) {
    WindowSize largest;
    for (const WindowSize& display : displays) {
        if (display.w <= 0 || display.h <= 0) continue;  // a display that says nothing
        // Displays of 1920x1080 and 1080x1920 give 1920x1920.
        largest.w = std::max(largest.w, display.w);
        largest.h = std::max(largest.h, display.h);
    }
    if (largest.w == 0) {
        largest = {kScreenWidth * kPicturesAcrossWithoutADisplay,
                   kScreenHeight * kPicturesAcrossWithoutADisplay};
    }
    return {std::max(largest.w, kScreenWidth), std::max(largest.h, kScreenHeight)};
}

WindowSize cappedWindowSize(WindowSize asked, WindowSize cap) {
    return {std::min(asked.w, cap.w), std::min(asked.h, cap.h)};
}

PaintRect pictureRectIn(int outputWidth, int outputHeight) {
    PaintRect rect;
    const int factor = std::min(outputWidth / kScreenWidth, outputHeight / kScreenHeight);
    if (factor >= 1) {
        rect.w = kScreenWidth * factor;
        rect.h = kScreenHeight * factor;
    } else if (outputWidth * kScreenHeight <= outputHeight * kScreenWidth) {
        // The width is the tighter side; the cross-multiplied test finds that without losing a
        // fraction.
        rect.w = outputWidth;
        rect.h = outputWidth * kScreenHeight / kScreenWidth;
    } else {
        rect.h = outputHeight;
        rect.w = outputHeight * kScreenWidth / kScreenHeight;
    }
    rect.x = (outputWidth - rect.w) / 2;
    rect.y = (outputHeight - rect.h) / 2;
    return rect;
}

PaintRect outputRectFor(const PaintRect& picture, const PaintRect& part) {
    if (picture.empty() || part.empty()) return PaintRect{};
    // An output pixel shows the picture pixel under its left or top edge,
    // so the part's output starts at the first pixel edge at or past it.
    const int x0 = picture.x + ceilDiv(part.x * picture.w, kScreenWidth);
    // The end rounds as the start does, so adjoining parts meet without gap or overlap.
    const int x1 = picture.x + ceilDiv((part.x + part.w) * picture.w, kScreenWidth);
    const int y0 = picture.y + ceilDiv(part.y * picture.h, kScreenHeight);
    const int y1 = picture.y + ceilDiv((part.y + part.h) * picture.h, kScreenHeight);
    // In a shrunk picture a part can fall between output pixels: at half size, column 3 alone runs
    // from 2 to 2.
    if (x1 <= x0 || y1 <= y0) return PaintRect{};
    return PaintRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace platform
