/*
 * Collects changed pixels as one-row runs of a single colour, then sorts the runs so that each
 * colour's lie in one block. The order of calls is clear, addCell for the cells, group, then begin
 * and countOf. Only the latest run can grow, so cells of a row join up when they come left to
 * right. Once the runs overflow, addCell ignores further cells until clear.
 */
#include "platform/window/colour_fills.h"

#include <cstring>

#include "platform/window/changed_regions.h"

namespace platform {

void ColourFills::clear() {
    starts_.fill(0);
    runCount_ = 0;
    usable_ = true;
}

void ColourFills::addCell(int x, int y, std::uint64_t was, std::uint64_t now) {
    if (!usable_) return;
    std::uint8_t next[kCellWidth];
    static_assert(sizeof next == sizeof now);
    std::memcpy(next, &now, sizeof next);
    // A pixel at a time, each joining the run before it when that ends
    // just left of it in the same colour: few branches to guess wrong.
    for (std::uint64_t changed = was ^ now; changed != 0;) {
        const int i = firstDifferingByte(changed);
        changed = withByteCleared(changed, i);
        const std::uint8_t colour = static_cast<std::uint8_t>(next[i] & (kPaletteSize - 1));
        if (runCount_ > 0) {
            PaintRect& last = runs_[runCount_ - 1];
            if (last.y == y && last.x + last.w == x + i && colours_[runCount_ - 1] == colour) {
                ++last.w;
                continue;
            }
        }
        if (runCount_ == kMaxColourFills) {
            usable_ = false;
            return;
        }
        runs_[runCount_] = PaintRect{x + i, y, 1, 1};
        colours_[runCount_] = colour;
        ++runCount_;
    }
}

// A counting sort that keeps the runs of one colour in the order they were added. Runs of colours
// 2, 0, 2 give starts 0, 1, 1, 3, so colour 2 fills slots 1 and 2. starts_ is copied before the
// last loop moves next on.
void ColourFills::group() {
    std::array<int, kPaletteSize + 1> next{};
    for (int i = 0; i < runCount_; ++i) ++next[colours_[i] + 1];
    for (int colour = 0; colour < kPaletteSize; ++colour) next[colour + 1] += next[colour];
    starts_ = next;
    for (int i = 0; i < runCount_; ++i) grouped_[next[colours_[i]]++] = runs_[i];
}

bool shownAtWholeMultiple(const PaintRect& picture) {
    const int factor = picture.w / kScreenWidth;
    return factor >= 1 && picture.w == factor * kScreenWidth && picture.h == factor * kScreenHeight;
}

PaintRect outputRectForRun(const PaintRect& picture, const PaintRect& run) {
    const int factor = picture.w / kScreenWidth;
    return PaintRect{picture.x + run.x * factor, picture.y + run.y * factor, run.w * factor,
                     run.h * factor};
}

}  // namespace platform
