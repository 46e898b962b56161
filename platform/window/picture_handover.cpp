#include "platform/window/picture_handover.h"

#include <bit>
#include <cstring>

#include "platform/window/changed_regions.h"
#include "platform/window/colour_fills.h"

namespace platform {
namespace {

using Word = std::uint64_t;
static_assert(kWordBytes == sizeof(Word));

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

}  // namespace platform
