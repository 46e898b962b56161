#include "platform/window_paint.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

using Word = std::uint64_t;
constexpr int kWordBytes = static_cast<int>(sizeof(Word));
static_assert(kScreenWidth % kWordBytes == 0);

Word wordAt(const std::uint8_t* bytes, int index) {
    Word word = 0;
    std::memcpy(&word, bytes + index, sizeof word);
    return word;
}

// Within one word known to differ, the first and the last byte that do.
int firstDifferenceIn(const std::uint8_t* a, const std::uint8_t* b, int wordStart) {
    int x = wordStart;
    while (a[x] == b[x]) ++x;
    return x;
}

int lastDifferenceIn(const std::uint8_t* a, const std::uint8_t* b, int wordStart) {
    int x = wordStart + kWordBytes - 1;
    while (a[x] == b[x]) --x;
    return x;
}

long long area(const PaintRect& rect) {
    return static_cast<long long>(rect.w) * rect.h;
}

// Adds one changed span to the regions. It joins the recent region it
// wastes the fewest unchanged pixels on when that waste is small, both
// against what a rectangle costs and against what the two hold (so that no
// region grows, a little at a time, into a large box of scattered specks),
// or when no region is left; otherwise it is a region of its own. Rows come
// in order, so the regions a span can join cheaply are the recent ones.
int addSpan(PaintRect* regions, int count, int maxRegions, const PaintRect& span) {
    int best = -1;
    long long bestWaste = 0;
    for (int i = count - 1; i >= 0 && i >= count - kRecentRegionsSearched; --i) {
        const long long waste = area(unite(regions[i], span)) - area(regions[i]) - area(span);
        if (best < 0 || waste < bestWaste) {
            best = i;
            bestWaste = waste;
        }
    }
    const bool cheap = best >= 0 && bestWaste <= kPixelsWorthARegion &&
                       bestWaste <= area(regions[best]) + area(span);
    if (cheap || (best >= 0 && count == maxRegions)) {
        regions[best] = unite(regions[best], span);
        return count;
    }
    regions[count] = span;
    return count + 1;
}

int ceilDiv(int numerator, int denominator) {
    return (numerator + denominator - 1) / denominator;
}

bool inside(const PaintRect& inner, const PaintRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// One output row of a picture shown at a whole multiple of its size. The
// multiple is a constant here, so the division is a shift or cheaper.
template <int Factor, typename Pixel>
void paintRowAtMultiple(const std::uint8_t* colours, const Pixel (&palette)[kPaletteSize],
                        Pixel* row, int firstOutputX, int width) {
    for (int x = 0; x < width; ++x) {
        row[x] = palette[colours[(firstOutputX + x) / Factor] & (kPaletteSize - 1)];
    }
}

// One output row at any other size: each output pixel takes the picture
// pixel under its left edge, stepped without a division per pixel.
template <typename Pixel>
void paintRowAtAnySize(const std::uint8_t* colours, const Pixel (&palette)[kPaletteSize],
                       Pixel* row, int firstOutputX, int width, int pictureWidth) {
    const long long startNumerator = static_cast<long long>(firstOutputX) * kScreenWidth;
    int sourceX = static_cast<int>(startNumerator / pictureWidth);
    int remainder = static_cast<int>(startNumerator % pictureWidth);
    for (int x = 0; x < width; ++x) {
        row[x] = palette[colours[sourceX] & (kPaletteSize - 1)];
        remainder += kScreenWidth;
        while (remainder >= pictureWidth) {
            remainder -= pictureWidth;
            ++sourceX;
        }
    }
}

template <typename Pixel>
void paintRow(const std::uint8_t* colours, const Pixel (&palette)[kPaletteSize], Pixel* row,
              int firstOutputX, int width, int pictureWidth) {
    const int factor = pictureWidth % kScreenWidth == 0 ? pictureWidth / kScreenWidth : 0;
    switch (factor) {
        case 1:
            paintRowAtMultiple<1>(colours, palette, row, firstOutputX, width);
            break;
        case 2:
            paintRowAtMultiple<2>(colours, palette, row, firstOutputX, width);
            break;
        case 3:
            paintRowAtMultiple<3>(colours, palette, row, firstOutputX, width);
            break;
        case 4:
            paintRowAtMultiple<4>(colours, palette, row, firstOutputX, width);
            break;
        default:
            paintRowAtAnySize(colours, palette, row, firstOutputX, width, pictureWidth);
            break;
    }
}

template <typename Pixel>
void paintScaledAs(const Framebuffer& frame, const Pixel (&palette)[kPaletteSize], Pixel* topLeft,
                   int pitchBytes, const PaintRect& picture, const PaintRect& output) {
    // Outside the picture there are no colours to look up.
    if (output.empty() || picture.empty() || !inside(output, picture)) return;
    auto* firstRow = reinterpret_cast<std::uint8_t*>(topLeft);
    const Pixel* previousRow = nullptr;
    int previousSourceY = -1;
    for (int y = output.y; y < output.y + output.h; ++y) {
        const int sourceY =
            static_cast<int>(static_cast<long long>(y - picture.y) * kScreenHeight / picture.h);
        Pixel* row =
            reinterpret_cast<Pixel*>(firstRow + static_cast<long long>(y - output.y) * pitchBytes);
        // A picture scaled up repeats each row: the copy is far cheaper
        // than looking the colours up again.
        if (sourceY == previousSourceY) {
            std::memcpy(row, previousRow, sizeof(Pixel) * static_cast<std::size_t>(output.w));
            continue;
        }
        paintRow(frame.pixels[sourceY], palette, row, output.x - picture.x, output.w, picture.w);
        previousRow = row;
        previousSourceY = sourceY;
    }
}

}  // namespace

int takeChangedRegions(Framebuffer& shown, const Framebuffer& next, PaintRect* regions,
                       int maxRegions) {
    shown.generation = next.generation;
    if (maxRegions < 1) return 0;
    constexpr int kGapWords = kColumnsSplittingASpan / kWordBytes;
    int count = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        std::uint8_t* old = shown.pixels[y];
        const std::uint8_t* now = next.pixels[y];
        if (std::memcmp(old, now, kScreenWidth) == 0) continue;
        int spanStart = -1;  // first and last differing word of the open span
        int spanEnd = -1;
        const auto closeSpan = [&] {
            const int first = firstDifferenceIn(old, now, spanStart * kWordBytes);
            const int last = lastDifferenceIn(old, now, spanEnd * kWordBytes);
            std::memcpy(old + first, now + first, static_cast<std::size_t>(last - first + 1));
            count = addSpan(regions, count, maxRegions, PaintRect{first, y, last - first + 1, 1});
        };
        for (int word = 0; word < kScreenWidth / kWordBytes; ++word) {
            if (wordAt(old, word * kWordBytes) == wordAt(now, word * kWordBytes)) continue;
            if (spanStart >= 0 && word - spanEnd - 1 >= kGapWords) {
                closeSpan();
                spanStart = -1;
            }
            if (spanStart < 0) spanStart = word;
            spanEnd = word;
        }
        if (spanStart >= 0) closeSpan();
    }
    return count;
}

PaintRect unite(const PaintRect& a, const PaintRect& b) {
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
        if (place == WindowPlace::RightHalf) area.x = usable.x + usable.w - area.w;
    }
    const int scale = wholeScaleFor(area.w, area.h);
    PaintRect window{0, 0, kScreenWidth * scale, kScreenHeight * scale};
    window.x = area.x + std::max(0, (area.w - window.w) / 2);
    window.y = area.y + std::max(0, (area.h - window.h) / 2);
    return window;
}

PaintRect pictureRectIn(int outputWidth, int outputHeight) {
    PaintRect rect;
    const int factor = std::min(outputWidth / kScreenWidth, outputHeight / kScreenHeight);
    if (factor >= 1) {
        rect.w = kScreenWidth * factor;
        rect.h = kScreenHeight * factor;
    } else if (outputWidth * kScreenHeight <= outputHeight * kScreenWidth) {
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
    const int x1 = picture.x + ceilDiv((part.x + part.w) * picture.w, kScreenWidth);
    const int y0 = picture.y + ceilDiv(part.y * picture.h, kScreenHeight);
    const int y1 = picture.y + ceilDiv((part.y + part.h) * picture.h, kScreenHeight);
    if (x1 <= x0 || y1 <= y0) return PaintRect{};
    return PaintRect{x0, y0, x1 - x0, y1 - y0};
}

void paintScaled(const Framebuffer& frame, const std::uint32_t (&palette)[kPaletteSize],
                 std::uint32_t* topLeft, int pitchBytes, const PaintRect& picture,
                 const PaintRect& output) {
    paintScaledAs(frame, palette, topLeft, pitchBytes, picture, output);
}

void paintScaled(const Framebuffer& frame, const std::uint16_t (&palette)[kPaletteSize],
                 std::uint16_t* topLeft, int pitchBytes, const PaintRect& picture,
                 const PaintRect& output) {
    paintScaledAs(frame, palette, topLeft, pitchBytes, picture, output);
}

}  // namespace platform
