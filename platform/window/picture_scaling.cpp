#include "platform/window/picture_scaling.h"

#include <cstddef>
#include <cstring>

namespace platform {
namespace {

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
