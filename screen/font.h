#pragma once
#include <cstdint>

inline constexpr int kGlyphSize = 8;

// The 8x8 glyph of a screen byte (code page 860, and the letters it lacks
// at the control positions: screen/screen_charset.h): eight rows, top first, the
// leftmost pixel in the most significant bit. Bytes without a drawing give
// an empty glyph.
const std::uint8_t* glyphRows(std::uint8_t code);
