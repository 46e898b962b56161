#pragma once
#include <array>
#include <cstdint>

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kPaletteSize = 16;

// What changed in each row since the marks were last cleared, kept for each
// piece of kPieceWidth pixels as the run from its first to its last changed
// pixel: a screen of moving stars changes a few pixels in most rows, and
// whoever passes the picture on need look at no more than those.
inline constexpr int kPieceWidth = 64;
inline constexpr int kPiecesInARow = kScreenWidth / kPieceWidth;
static_assert(kScreenWidth % kPieceWidth == 0);
using RowPieces = std::uint16_t;
static_assert(kPiecesInARow <= 16);
inline constexpr RowPieces kWholeRow = static_cast<RowPieces>((1u << kPiecesInARow) - 1);

struct RowChanges {
    RowPieces pieces = 0;  // a bit for each piece that holds a change
    // Within each such piece, where the change begins and ends.
    std::array<std::uint8_t, kPiecesInARow> first{};
    std::array<std::uint8_t, kPiecesInARow> last{};
};

using ChangeMarks = std::array<RowChanges, kScreenHeight>;

constexpr ChangeMarks everythingChanged() {
    RowChanges row;
    row.pieces = kWholeRow;
    row.first.fill(0);
    row.last.fill(kPieceWidth - 1);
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

    std::uint8_t at(int x, int y) const { return pixels[y][x]; }

    // Pixels firstX to lastX (inside the row, firstX <= lastX) of row y
    // may have changed.
    void markChanged(int firstX, int lastX, int y) {
        RowChanges& row = changes[y];
        const int firstPiece = firstX / kPieceWidth;
        const int lastPiece = lastX / kPieceWidth;
        for (int piece = firstPiece; piece <= lastPiece; ++piece) {
            const int from = piece == firstPiece ? firstX % kPieceWidth : 0;
            const int to = piece == lastPiece ? lastX % kPieceWidth : kPieceWidth - 1;
            const auto bit = static_cast<RowPieces>(1u << piece);
            if ((row.pieces & bit) == 0) {
                row.pieces = static_cast<RowPieces>(row.pieces | bit);
                row.first[piece] = static_cast<std::uint8_t>(from);
                row.last[piece] = static_cast<std::uint8_t>(to);
            } else {
                if (from < row.first[piece]) row.first[piece] = static_cast<std::uint8_t>(from);
                if (to > row.last[piece]) row.last[piece] = static_cast<std::uint8_t>(to);
            }
        }
    }
    void markAllChanged() { changes = everythingChanged(); }
    void clearChangeMarks() {
        for (RowChanges& row : changes) row.pieces = 0;
    }
};

// The standard VGA colours, as 0xRRGGBB, in colour-number order.
inline constexpr std::uint32_t kVgaPalette[kPaletteSize] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

Framebuffer& screenBuffer();
