#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kPaletteSize = 16;

// What changed since the marks were last cleared, a bit for each run of
// kCellWidth pixels of a row: a screen of moving stars changes a few pixels
// in most rows, and whoever passes the picture on need look at no more than
// those. A mark is one bit set, so drawing pays next to nothing for it. A
// row's bits go a byte to each piece of kPieceWidth pixels (a cache line of
// the picture).
inline constexpr int kCellWidth = 8;
inline constexpr int kPieceWidth = 8 * kCellWidth;
inline constexpr int kPiecesInARow = kScreenWidth / kPieceWidth;
inline constexpr int kCellsInARow = kScreenWidth / kCellWidth;
static_assert(kScreenWidth % kPieceWidth == 0);

using RowMarks = std::array<std::uint8_t, kPiecesInARow>;
using ChangeMarks = std::array<RowMarks, kScreenHeight>;

constexpr ChangeMarks everythingChanged() {
    RowMarks row{};
    row.fill(0xFF);
    ChangeMarks marks{};
    marks.fill(row);
    return marks;
}

// The screen as colour numbers 0-15, one byte per pixel.
struct Framebuffer {
    std::uint8_t pixels[kScreenHeight][kScreenWidth] = {};
    // Grows with every change, so a presenter can tell a new picture.
    std::uint32_t generation = 0;
    // A new picture counts as changed all over, so that a copy made before
    // anyone marked anything is looked at whole.
    ChangeMarks changes = everythingChanged();
    // Marks are kept only for a video surface that reads them; otherwise
    // they go on saying that everything changed.
    bool keepsChangeMarks = false;

    std::uint8_t at(int x, int y) const { return pixels[y][x]; }

    // Whether pixel x of row y is marked changed.
    bool markedChanged(int x, int y) const {
        return (changes[y][x / kPieceWidth] & (1u << (x % kPieceWidth / kCellWidth))) != 0;
    }

    // Pixels firstX to lastX (inside the row, firstX <= lastX) of row y
    // may have changed.
    void markChanged(int firstX, int lastX, int y) {
        if (!keepsChangeMarks) return;
        const int firstCell = firstX / kCellWidth;
        const int lastCell = lastX / kCellWidth;
        for (int piece = firstCell / 8; piece <= lastCell / 8; ++piece) {
            const int from = std::max(firstCell - piece * 8, 0);
            const int to = std::min(lastCell - piece * 8, 7);
            changes[y][piece] =
                static_cast<std::uint8_t>(changes[y][piece] | ((2u << to) - (1u << from)));
        }
    }
    // One pixel, the most common change by far (moving stars, lines).
    void markChanged(int x, int y) {
        if (!keepsChangeMarks) return;
        changes[y][x / kPieceWidth] = static_cast<std::uint8_t>(
            changes[y][x / kPieceWidth] | (1u << (x % kPieceWidth / kCellWidth)));
    }
    void markAllChanged() { changes = everythingChanged(); }
    void clearChangeMarks() {
        if (keepsChangeMarks) changes = ChangeMarks{};
    }
};

// The standard VGA colours, as 0xRRGGBB, in colour-number order.
inline constexpr std::uint32_t kVgaPalette[kPaletteSize] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

Framebuffer& screenBuffer();
