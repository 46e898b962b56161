#include "platform/window/changed_regions.h"

#include <algorithm>
#include <bit>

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

}  // namespace platform
