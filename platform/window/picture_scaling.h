#pragma once
// The picture's colour numbers turned into display pixels at the
// window's scale (nearest neighbour).

#include <cstdint>

#include "platform/window/picture_geometry.h"
#include "screen/framebuffer.h"

namespace platform {

// Writes the output pixels of `output` (as from outputRectFor: inside
// `picture`) from the picture's colour numbers through `palette`.
// `topLeft` is the output pixel at output.x, output.y and `pitchBytes` the
// length of an output row; a pixel is 4 or 2 bytes.
void paintScaled(const Framebuffer& frame, const std::uint32_t (&palette)[kPaletteSize],
                 std::uint32_t* topLeft, int pitchBytes, const PaintRect& picture,
                 const PaintRect& output);
void paintScaled(const Framebuffer& frame, const std::uint16_t (&palette)[kPaletteSize],
                 std::uint16_t* topLeft, int pitchBytes, const PaintRect& picture,
                 const PaintRect& output);

}  // namespace platform
