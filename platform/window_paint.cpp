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

// The first and last columns at which two rows that differ differ.
int firstDifference(const std::uint8_t* a, const std::uint8_t* b) {
    int x = 0;
    while (x + kWordBytes <= kScreenWidth && wordAt(a, x) == wordAt(b, x)) x += kWordBytes;
    while (a[x] == b[x]) ++x;
    return x;
}

int lastDifference(const std::uint8_t* a, const std::uint8_t* b) {
    int end = kScreenWidth;
    while (end - kWordBytes >= 0 && wordAt(a, end - kWordBytes) == wordAt(b, end - kWordBytes)) {
        end -= kWordBytes;
    }
    int x = end - 1;
    while (a[x] == b[x]) --x;
    return x;
}

int ceilDiv(int numerator, int denominator) {
    return (numerator + denominator - 1) / denominator;
}

bool inside(const PaintRect& inner, const PaintRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

template <typename Pixel>
void paintScaledAs(const Framebuffer& frame, const Pixel (&palette)[kPaletteSize], Pixel* topLeft,
                   int pitchBytes, const PaintRect& picture, const PaintRect& output) {
    // Outside the picture there are no colours to look up.
    if (output.empty() || picture.empty() || !inside(output, picture)) return;
    auto* firstRow = reinterpret_cast<std::uint8_t*>(topLeft);
    const Pixel* previousRow = nullptr;
    int previousSourceY = -1;
    const long long startNumerator = static_cast<long long>(output.x - picture.x) * kScreenWidth;
    const int startX = static_cast<int>(startNumerator / picture.w);
    const int startRemainder = static_cast<int>(startNumerator % picture.w);
    for (int y = output.y; y < output.y + output.h; ++y) {
        const int sourceY = static_cast<int>(static_cast<long long>(y - picture.y) * kScreenHeight /
                                             picture.h);
        Pixel* row =
            reinterpret_cast<Pixel*>(firstRow + static_cast<long long>(y - output.y) * pitchBytes);
        // A picture scaled up repeats each row: the copy is far cheaper
        // than looking the colours up again.
        if (sourceY == previousSourceY) {
            std::memcpy(row, previousRow, sizeof(Pixel) * static_cast<std::size_t>(output.w));
            continue;
        }
        const std::uint8_t* colours = frame.pixels[sourceY];
        int sourceX = startX;
        int remainder = startRemainder;
        for (int x = 0; x < output.w; ++x) {
            row[x] = palette[colours[sourceX] & (kPaletteSize - 1)];
            remainder += kScreenWidth;
            while (remainder >= picture.w) {
                remainder -= picture.w;
                ++sourceX;
            }
        }
        previousRow = row;
        previousSourceY = sourceY;
    }
}

}  // namespace

int takeChangedRegions(Framebuffer& shown, const Framebuffer& next, PaintRect* regions,
                       int maxRegions) {
    shown.generation = next.generation;
    if (maxRegions < 1) return 0;
    int count = 0;
    int lastChangedRow = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        std::uint8_t* old = shown.pixels[y];
        const std::uint8_t* now = next.pixels[y];
        if (std::memcmp(old, now, kScreenWidth) == 0) continue;
        const int first = firstDifference(old, now);
        const int last = lastDifference(old, now);
        std::memcpy(old + first, now + first, static_cast<std::size_t>(last - first + 1));
        const PaintRect row{first, y, last - first + 1, 1};
        const bool nearTheLast = count > 0 && y - lastChangedRow - 1 <= kRowsMergedAcrossGap;
        if (nearTheLast || count == maxRegions) {
            regions[count - 1] = unite(regions[count - 1], row);
        } else {
            regions[count++] = row;
        }
        lastChangedRow = y;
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
