#pragma once
#include <cstdint>

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kPaletteSize = 16;

// The screen as colour numbers 0-15, one byte per pixel.
struct Framebuffer {
    std::uint8_t pixels[kScreenHeight][kScreenWidth] = {};
    // Grows with every change, so a presenter can tell a new picture.
    std::uint32_t generation = 0;

    std::uint8_t at(int x, int y) const { return pixels[y][x]; }
};

// The standard VGA colours, as 0xRRGGBB, in colour-number order.
inline constexpr std::uint32_t kVgaPalette[kPaletteSize] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

Framebuffer& screenBuffer();
