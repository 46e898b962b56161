#include "platform/window/window_paint.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/window/colour_fills.h"

namespace platform {
namespace {

using Word = std::uint64_t;
static_assert(kWordBytes == sizeof(Word));

int area(const PaintRect& rect) {
    return rect.w * rect.h;
}

// Adds one changed span (one row high) to the regions. It joins the recent
// region it wastes the fewest unchanged pixels on when that waste is small,
// both against what a rectangle costs and against what the two hold (so
// that no region grows, a little at a time, into a large box of scattered
// specks), or when no region is left; otherwise it is a region of its own.
// Rows come in order, so the regions a span can join cheaply are the recent
// ones, and none reaches below the span's row.
int addSpan(PaintRect* regions, int count, int maxRegions, const PaintRect& span) {
    const int spanRight = span.x + span.w;
    int best = -1;
    int bestWaste = 0;
    const bool full = count == maxRegions;
    for (int i = count - 1; i >= 0 && i >= count - kRecentRegionsSearched; --i) {
        const PaintRect& region = regions[i];
        // A region that ends rows above would add a band of unchanged
        // pixels at least as wide as itself: not worth the sums while a
        // region is left.
        if (!full && region.y + region.h < span.y) continue;
        const int width = std::max(region.x + region.w, spanRight) - std::min(region.x, span.x);
        const int height = span.y + 1 - region.y;
        const int waste = width * height - area(region) - span.w;
        if (best < 0 || waste < bestWaste) {
            best = i;
            bestWaste = waste;
        }
    }
    const bool cheap =
        best >= 0 && bestWaste <= kPixelsWorthARegion && bestWaste <= area(regions[best]) + span.w;
    if (cheap || (best >= 0 && full)) {
        regions[best] = unite(regions[best], span);
        return count;
    }
    regions[count] = span;
    return count + 1;
}

// Changed runs, row by row and left to right within a row, joined into
// spans (runs in a row with fewer unchanged columns than
// kColumnsSplittingASpan between them) and the spans into regions.
class SpanJoiner {
  public:
    SpanJoiner(PaintRect* regions, int maxRegions) : regions_(regions), maxRegions_(maxRegions) {}

    void add(int y, int first, int last) {
        if (first_ >= 0 && (y != y_ || first - last_ - 1 >= kColumnsSplittingASpan)) close();
        if (first_ < 0) {
            first_ = first;
            y_ = y;
        }
        last_ = last;
    }

    int finish() {
        if (first_ >= 0) close();
        return count_;
    }

  private:
    void close() {
        count_ =
            addSpan(regions_, count_, maxRegions_, PaintRect{first_, y_, last_ - first_ + 1, 1});
        first_ = -1;
    }

    PaintRect* regions_;
    int maxRegions_;
    int count_ = 0;
    int first_ = -1;  // the open span's row, and its first and last column
    int y_ = -1;
    int last_ = -1;
};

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

int firstDifferingByte(std::uint64_t difference) {
    if constexpr (std::endian::native == std::endian::little) {
        return std::countr_zero(difference) / 8;
    } else {
        return std::countl_zero(difference) / 8;
    }
}

std::uint64_t withByteCleared(std::uint64_t word, int byteIndex) {
    const int shift = std::endian::native == std::endian::little ? 8 * byteIndex
                                                                 : 8 * (kWordBytes - 1 - byteIndex);
    return word & ~(std::uint64_t{0xFF} << shift);
}

int markedRegions(const Framebuffer& picture, PaintRect* regions, int maxRegions) {
    return markedRegions(picture.changes, regions, maxRegions);
}

int markedRegions(const ChangeMarks& marks, PaintRect* regions, int maxRegions) {
    if (maxRegions < 1) return 0;
    SpanJoiner spans(regions, maxRegions);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int piece = 0; piece < kPiecesInARow; ++piece) {
            // Each run of marked cells in the piece.
            for (unsigned cells = marks[y][piece]; cells != 0;) {
                const int first = std::countr_zero(cells);
                const int length = std::countr_one(cells >> first);
                const int x = piece * kPieceWidth + first * kCellWidth;
                spans.add(y, x, x + length * kCellWidth - 1);
                cells &= ~(((1u << length) - 1) << first);
            }
        }
    }
    return spans.finish();
}

int joinForUpdate(PaintRect* rects, int count) {
    if (count <= 0) return 0;
    int joined = 0;
    for (int i = 1; i < count; ++i) {
        const PaintRect both = unite(rects[joined], rects[i]);
        if (area(both) - area(rects[joined]) - area(rects[i]) <= kPixelsWorthAnUpdate) {
            rects[joined] = both;
        } else {
            rects[++joined] = rects[i];
        }
    }
    return joined + 1;
}

namespace {

static_assert(sizeof(ChangeMarks) == kScreenHeight * kPiecesInARow);
static_assert(sizeof(ChangeMarks) % kWordBytes == 0);

// Calls visit(row, cell) for each marked cell, row by row and left to
// right. The marks of a screen of stars are mostly zero: they are read a
// word at a time.
template <typename Visit>
void forEachMarkedCell(const ChangeMarks& marks, Visit visit) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&marks);
    for (int at = 0; at < static_cast<int>(sizeof marks); at += kWordBytes) {
        Word word = 0;
        std::memcpy(&word, bytes + at, sizeof word);
        while (word != 0) {
            const int byte = at + firstDifferingByte(word);
            const int row = byte / kPiecesInARow;
            const int piece = byte % kPiecesInARow;
            for (unsigned cells = bytes[byte]; cells != 0; cells &= cells - 1) {
                visit(row, piece * 8 + std::countr_zero(cells));
            }
            word = withByteCleared(word, byte - at);
        }
    }
}

std::uint64_t cellOf(const Framebuffer& picture, int row, int cell) {
    std::uint64_t pixels = 0;
    std::memcpy(&pixels, &picture.pixels[row][cell * kCellWidth], sizeof pixels);
    return pixels;
}

void putCell(Framebuffer& picture, int row, int cell, std::uint64_t pixels) {
    std::memcpy(&picture.pixels[row][cell * kCellWidth], &pixels, sizeof pixels);
}

bool cellMarked(const ChangeMarks& marks, int row, int cell) {
    return (marks[row][cell / 8] & (1u << (cell % 8))) != 0;
}

void markCell(ChangeMarks& marks, int row, int cell) {
    marks[row][cell / 8] = static_cast<std::uint8_t>(marks[row][cell / 8] | (1u << (cell % 8)));
}

}  // namespace

bool takeMarkedInto(const Framebuffer& picture, Framebuffer& shown, ColourFills& fills) {
    fills.clear();
    // As in takeInto: the rows of `shown` are asked for all at once.
    forEachMarkedCell(picture.changes, [&](int row, int cell) {
        __builtin_prefetch(&shown.pixels[row][cell * kCellWidth], 1);
    });
    bool any = false;
    forEachMarkedCell(picture.changes, [&](int row, int cell) {
        const std::uint64_t now = cellOf(picture, row, cell);
        fills.addCell(cell * kCellWidth, row, cellOf(shown, row, cell), now);
        putCell(shown, row, cell, now);
        any = true;
    });
    fills.group();
    return any;
}

PictureHandOver::PictureHandOver() {
    // Never cleared: the window thread compares a whole picture whole.
    whole_.markAllChanged();
}

bool PictureHandOver::hand(const Framebuffer& picture) {
    if (wholeWaiting_) {
        bool any = false;
        forEachMarkedCell(picture.changes, [&](int row, int cell) {
            putCell(whole_, row, cell, cellOf(picture, row, cell));
            any = true;
        });
        return any;
    }
    const int before = cellCount_;
    if (addToTransit(picture)) return cellCount_ != before;
    std::memcpy(whole_.pixels, picture.pixels, sizeof whole_.pixels);
    cellCount_ = 0;
    wholeWaiting_ = true;
    return true;
}

void PictureHandOver::handBlack() {
    std::memset(whole_.pixels, 0, sizeof whole_.pixels);
    cellCount_ = 0;
    wholeWaiting_ = true;
}

bool PictureHandOver::addToTransit(const Framebuffer& picture) {
    bool room = true;
    forEachMarkedCell(picture.changes, [&](int row, int cell) {
        if (cellCount_ == kCellsInTransit) {
            room = false;
            return;
        }
        cellAt_[cellCount_] = static_cast<std::uint16_t>(row * kCellsInARow + cell);
        cellPixels_[cellCount_] = cellOf(picture, row, cell);
        ++cellCount_;
    });
    return room;
}

int PictureHandOver::takeInto(Framebuffer& shown, PaintRect* parts, ColourFills* fills) {
    if (fills != nullptr) fills->clear();
    taken_ = ChangeMarks{};
    if (wholeWaiting_) {
        wholeWaiting_ = false;
        if (fills != nullptr) fills->giveUp();
        for (int row = 0; row < kScreenHeight; ++row) {
            for (int cell = 0; cell < kCellsInARow; ++cell) {
                const std::uint64_t now = cellOf(whole_, row, cell);
                if (now == cellOf(shown, row, cell)) continue;
                putCell(shown, row, cell, now);
                markCell(taken_, row, cell);
            }
        }
    } else {
        // The rows of a screen of stars are spread over the whole picture
        // and have mostly left the cache since the last picture: asking for
        // all of them first lets the memory fetch many at once, instead of
        // one at a time as each is compared.
        for (int i = 0; i < cellCount_; ++i) {
            const int row = cellAt_[i] / kCellsInARow;
            const int cell = cellAt_[i] % kCellsInARow;
            __builtin_prefetch(&shown.pixels[row][cell * kCellWidth], 1);
        }
        // In the order handed over, so the latest wins where a run came
        // more than once; what each run showed before is kept from its
        // first coming, so that a run of several pictures is compared once,
        // with its last.
        int firstCount = 0;
        for (int i = 0; i < cellCount_; ++i) {
            const int row = cellAt_[i] / kCellsInARow;
            const int cell = cellAt_[i] % kCellsInARow;
            if (!cellMarked(taken_, row, cell)) {
                markCell(taken_, row, cell);
                firstAt_[firstCount] = cellAt_[i];
                firstWas_[firstCount] = cellOf(shown, row, cell);
                ++firstCount;
            }
            putCell(shown, row, cell, cellPixels_[i]);
        }
        if (fills != nullptr) {
            for (int i = 0; i < firstCount; ++i) {
                const int row = firstAt_[i] / kCellsInARow;
                const int cell = firstAt_[i] % kCellsInARow;
                fills->addCell(cell * kCellWidth, row, firstWas_[i], cellOf(shown, row, cell));
            }
        }
        cellCount_ = 0;
    }
    if (fills != nullptr) {
        fills->group();
        if (fills->usable()) return 0;
    }
    return markedRegions(taken_, parts, kMaxChangedRegions);
}

void PictureCadence::took(Clock::time_point handedAt) {
    nextLook_.reset();
    if (lastHandedAt_ && handedAt > *lastHandedAt_ &&
        handedAt - *lastHandedAt_ <= kSteadyPictureInterval) {
        nextLook_ = handedAt + (handedAt - *lastHandedAt_) + kLookAfterDue;
    }
    lastHandedAt_ = handedAt;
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

WindowSize windowSizeCap(std::span<const WindowSize> displays) {
    WindowSize largest;
    for (const WindowSize& display : displays) {
        if (display.w <= 0 || display.h <= 0) continue;  // a display that says nothing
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
