#include "tools/icon.h"

#include "board/board.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"

namespace {

constexpr int kFullSize = 128;
constexpr int kOriginX = 100;
constexpr int kOriginY = 100;
// The crop starts inside the first column and row of cells, so that the
// icon is cut out of a larger board, its edge cells equally clipped.
constexpr int kCropOffset = 11;

void placeCells(Board& board) {
    board.set(1, 2, CELL_SHIP);
    board.set(2, 2, CELL_HIT);
    board.set(3, 2, CELL_SHIP);
    board.set(2, 4, CELL_SPLASH);
    board.set(4, 0, CELL_SPLASH);
}

std::vector<std::uint32_t> drawFull() {
    int driver = VGA;
    int mode = VGAHI;
    initgraph(&driver, &mode, "");
    Board board(kOriginX, kOriginY);
    placeCells(board);
    board.draw();
    const Framebuffer& frame = screenBuffer();
    std::vector<std::uint32_t> pixels;
    pixels.reserve(kFullSize * kFullSize);
    for (int y = 0; y < kFullSize; ++y) {
        for (int x = 0; x < kFullSize; ++x) {
            pixels.push_back(
                kVgaPalette[frame.at(kOriginX + kCropOffset + x, kOriginY + kCropOffset + y)]);
        }
    }
    closegraph();
    return pixels;
}

// Each channel averaged over its square, so that the one-pixel grid lines
// stay visible as fainter lines rather than vanishing at random.
std::vector<std::uint32_t> shrink(const std::vector<std::uint32_t>& full, int size) {
    const int step = kFullSize / size;
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint32_t sums[3] = {0, 0, 0};
            for (int dy = 0; dy < step; ++dy) {
                for (int dx = 0; dx < step; ++dx) {
                    const std::uint32_t colour =
                        full[static_cast<std::size_t>((y * step + dy) * kFullSize + x * step + dx)];
                    sums[0] += (colour >> 16) & 0xFF;
                    sums[1] += (colour >> 8) & 0xFF;
                    sums[2] += colour & 0xFF;
                }
            }
            const std::uint32_t count = static_cast<std::uint32_t>(step * step);
            const auto mean = [&](int channel) { return (sums[channel] + count / 2) / count; };
            pixels.push_back(mean(0) << 16 | mean(1) << 8 | mean(2));
        }
    }
    return pixels;
}

}  // namespace

std::vector<std::uint32_t> drawIcon(int size) {
    if (size <= 0 || size > kFullSize || kFullSize % size != 0) return {};
    const std::vector<std::uint32_t> full = drawFull();
    return size == kFullSize ? full : shrink(full, size);
}
