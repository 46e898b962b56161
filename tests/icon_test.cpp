// The icons in docs/icons are what the program draws today, and they show
// what an icon must: the water, a ship, a hit on it and a miss.

#include "tools/icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "screen/framebuffer.h"
#include "tests/support/png_picture.h"

namespace {

std::string committedIcon(int size) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    return std::string(SALVO_SOURCE_DIR) + "/docs/icons/" + name + "/salvo.png";
}

bool shows(const std::vector<std::uint32_t>& pixels, std::uint8_t cell) {
    return std::count(pixels.begin(), pixels.end(), kVgaPalette[cell]) > 0;
}

TEST(Icon, CommittedIconsAreWhatTheProgramDrawsNow) {
    for (int size : kIconSizes) {
        SCOPED_TRACE(size);
        Picture committed;
        ASSERT_TRUE(readPng(committedIcon(size), committed))
            << committedIcon(size) << " is missing or no PNG; build/tools/salvo_icon docs/icons";
        EXPECT_EQ(committed.width, size);
        EXPECT_EQ(committed.height, size);
        EXPECT_TRUE(committed.pixels == drawIcon(size))
            << "the drawing changed; build/tools/salvo_icon docs/icons makes the icons again";
    }
}

TEST(Icon, ShowsWaterAShipAHitAndAMiss) {
    const std::vector<std::uint32_t> pixels = drawIcon(128);
    ASSERT_EQ(pixels.size(), 128u * 128u);
    for (std::uint8_t cell : {CELL_WATER, CELL_SHIP, CELL_HIT, CELL_SPLASH}) {
        EXPECT_TRUE(shows(pixels, cell)) << "colour " << int(cell);
    }
}

// The icon is cut 11 pixels into the board's first cell, so the middle of
// cell (x, y) lies at 25 * x + 1 pixels in the large icon, at half that in
// the small one, where each pixel is the mean of four solid ones.
std::uint32_t cellMiddle(const std::vector<std::uint32_t>& pixels, int size, int x, int y) {
    const int scale = 128 / size;
    const int column = (kCellPitch * x + 1) / scale;
    const int row = (kCellPitch * y + 1) / scale;
    return pixels[static_cast<std::size_t>(row * size + column)];
}

TEST(Icon, BothSizesShowTheSameCells) {
    for (int size : kIconSizes) {
        SCOPED_TRACE(size);
        const std::vector<std::uint32_t> pixels = drawIcon(size);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size * size));
        EXPECT_EQ(cellMiddle(pixels, size, 1, 2), kVgaPalette[CELL_SHIP]);
        EXPECT_EQ(cellMiddle(pixels, size, 2, 2), kVgaPalette[CELL_HIT]);
        EXPECT_EQ(cellMiddle(pixels, size, 3, 2), kVgaPalette[CELL_SHIP]);
        EXPECT_EQ(cellMiddle(pixels, size, 2, 4), kVgaPalette[CELL_SPLASH]);
        EXPECT_EQ(cellMiddle(pixels, size, 1, 1), kVgaPalette[CELL_WATER]);
    }
}

TEST(Icon, RefusesASizeItCannotDraw) {
    EXPECT_TRUE(drawIcon(0).empty());
    EXPECT_TRUE(drawIcon(96).empty());
    EXPECT_TRUE(drawIcon(256).empty());
}

}  // namespace
