// The changes a window sends to an X server as filled runs of one colour:
// laid over what the window showed they give the new picture, at any whole
// scale, and they are found only when they hold the whole change.

#include "platform/window/colour_fills.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/changed_regions.h"
#include "platform/window/picture_geometry.h"
#include "platform/window/picture_handover.h"
#include "platform/window/picture_scaling.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/starfield.h"
#include "tests/support/drawing_test.h"
#include "tests/support/test_cases.h"

namespace {

using platform::PaintRect;

constexpr std::uint32_t kPalette[kPaletteSize] = {
    0x000000, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777,
    0x888888, 0x999999, 0xAAAAAA, 0xBBBBBB, 0xCCCCCC, 0xDDDDDD, 0xEEEEEE, 0xFFFFFF,
};

// An output of 32-bit pixels, as a window's.
struct Output {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;

    Output(int w, int h)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
    std::uint32_t* at(int x, int y) {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x;
    }
    void paint(const Framebuffer& frame, const PaintRect& picture) {
        platform::paintScaled(frame, kPalette, at(picture.x, picture.y),
                              width * static_cast<int>(sizeof(std::uint32_t)), picture, picture);
    }
    // What the display does with the fills.
    void fill(const platform::ColourFills& fills, const PaintRect& picture) {
        for (int colour = 0; colour < kPaletteSize; ++colour) {
            for (int i = 0; i < fills.countOf(colour); ++i) {
                const PaintRect rect = platform::outputRectForRun(picture, fills.begin(colour)[i]);
                for (int y = rect.y; y < rect.y + rect.h; ++y) {
                    for (int x = rect.x; x < rect.x + rect.w; ++x) *at(x, y) = kPalette[colour];
                }
            }
        }
    }
};

// The screen as the window last took it, and the hand-over between them.
class ColourFillsTest : public DrawingTest {
  protected:
    void SetUp() override {
        machine.video.readsMarks = true;  // as the window does
        DrawingTest::SetUp();
        handOver->hand(screenBuffer());
        screenBuffer().clearChangeMarks();
        PaintRect parts[platform::kMaxChangedRegions];
        handOver->takeInto(*shown, parts);
    }

    void present() {
        handOver->hand(screenBuffer());
        screenBuffer().clearChangeMarks();
    }

    // Takes with fills; returns how many parts were listed.
    int take() {
        PaintRect parts[platform::kMaxChangedRegions];
        return handOver->takeInto(*shown, parts, fills.get());
    }

    std::unique_ptr<platform::PictureHandOver> handOver =
        std::make_unique<platform::PictureHandOver>();
    std::unique_ptr<Framebuffer> shown = std::make_unique<Framebuffer>();
    std::unique_ptr<platform::ColourFills> fills = std::make_unique<platform::ColourFills>();
};

struct ScaleCase {
    const char* name;
    int outputWidth;
    int outputHeight;
};

class FillsAtAScale : public ColourFillsTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(FillsAtAScale, BringWhatTheWindowShowedToTheNewPicture) {
    const ScaleCase& c = GetParam();
    const PaintRect picture = platform::pictureRectIn(c.outputWidth, c.outputHeight);
    ASSERT_TRUE(platform::shownAtWholeMultiple(picture));
    Starfield upper(0, 190);
    Starfield lower(220, 240);
    setfillstyle(SOLID_FILL, 14);
    bar(300, 200, 340, 230);
    present();
    take();
    // One picture to a take, then two and three: a run that changes in
    // several is filled once, in its last colour.
    for (int round = 1; round <= 3; ++round) {
        Output window(c.outputWidth, c.outputHeight);
        window.paint(*shown, picture);
        for (int i = 0; i < round; ++i) {
            upper.step();
            lower.step();
            present();
        }
        EXPECT_EQ(take(), 0) << "parts are listed though the fills hold every change";
        ASSERT_TRUE(fills->usable());
        EXPECT_GT(fills->count(), 0);
        EXPECT_EQ(std::memcmp(shown->pixels, screenBuffer().pixels, sizeof shown->pixels), 0);
        window.fill(*fills, picture);
        Output expected(c.outputWidth, c.outputHeight);
        expected.paint(*shown, picture);
        ASSERT_TRUE(window.pixels == expected.pixels) << "take of " << round << " pictures";
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, FillsAtAScale,
                         ::testing::Values(ScaleCase{"AsIs", 640, 480},
                                           ScaleCase{"Doubled", 1280, 960},
                                           ScaleCase{"DoubledAndCentred", 1400, 1000},
                                           ScaleCase{"Tripled", 1920, 1440},
                                           ScaleCase{"Quadrupled", 2560, 1920}),
                         CaseName{});

// The game thread's way, with nothing handed over: the same fills.
TEST_F(ColourFillsTest, TakenAtOnceBringWhatTheWindowShowedToTheNewPicture) {
    const PaintRect picture = platform::pictureRectIn(1400, 1000);  // doubled and centred
    Starfield upper(0, 190);
    Starfield lower(220, 240);
    for (int round = 0; round < 3; ++round) {
        Output window(1400, 1000);
        window.paint(*shown, picture);
        upper.step();
        lower.step();
        ASSERT_TRUE(platform::takeMarkedInto(screenBuffer(), *shown, *fills));
        screenBuffer().clearChangeMarks();
        ASSERT_TRUE(fills->usable());
        EXPECT_EQ(std::memcmp(shown->pixels, screenBuffer().pixels, sizeof shown->pixels), 0);
        window.fill(*fills, picture);
        Output expected(1400, 1000);
        expected.paint(*shown, picture);
        ASSERT_TRUE(window.pixels == expected.pixels) << "round " << round;
    }
    EXPECT_FALSE(platform::takeMarkedInto(screenBuffer(), *shown, *fills)) << "nothing was drawn";
    EXPECT_EQ(fills->count(), 0);
}

TEST(FillsScale, OnlyAtAWholeMultiple) {
    EXPECT_TRUE(platform::shownAtWholeMultiple(platform::pictureRectIn(640, 480)));
    EXPECT_TRUE(platform::shownAtWholeMultiple(platform::pictureRectIn(1400, 1000)));
    EXPECT_FALSE(platform::shownAtWholeMultiple(platform::pictureRectIn(320, 240)));
    EXPECT_FALSE(platform::shownAtWholeMultiple(platform::pictureRectIn(501, 377)));
    EXPECT_FALSE(platform::shownAtWholeMultiple(PaintRect{}));
}

// Touching runs of one colour are one, and a run is only what changed.
TEST_F(ColourFillsTest, FindOnlyTheChangedPixelsAndJoinThemInARow) {
    setfillstyle(SOLID_FILL, 14);
    bar(10, 300, 109, 300);  // across thirteen cells
    putpixel(200, 5, 3);
    putpixel(201, 5, 3);
    putpixel(203, 5, 3);
    present();
    take();
    ASSERT_TRUE(fills->usable());
    ASSERT_EQ(fills->countOf(14), 1);
    EXPECT_EQ(fills->begin(14)[0], (PaintRect{10, 300, 100, 1}));
    ASSERT_EQ(fills->countOf(3), 2);
    EXPECT_EQ(fills->begin(3)[0], (PaintRect{200, 5, 2, 1}));
    EXPECT_EQ(fills->begin(3)[1], (PaintRect{203, 5, 1, 1}));
    EXPECT_EQ(fills->count(), 3);
}

// What the window is handed before it takes, and whether fills may carry it:
//   s  the stars move      B  a bar over the whole screen
//   c  a checkerboard of single pixels, more runs than fills may hold
//   n  nothing drawn       h  a present
struct NoFillsCase {
    const char* name;
    const char* steps;
    bool usable;
};

class WhenFillsServe : public ColourFillsTest, public ::testing::WithParamInterface<NoFillsCase> {};

TEST_P(WhenFillsServe, OnlyWhenTheyHoldTheWholeChange) {
    Starfield upper(0, 190);
    for (const char* step = GetParam().steps; *step != '\0'; ++step) {
        switch (*step) {
            case 's':
                upper.step();
                break;
            case 'B':
                setfillstyle(SOLID_FILL, 5);
                bar(0, 0, 639, 479);
                break;
            case 'c':
                for (int y = 300; y < 364; ++y) {
                    for (int x = 0; x < 64; ++x) putpixel(x, y, (x + y) % 2 == 0 ? 9 : 12);
                }
                break;
            case 'n':
                break;
            case 'h':
                present();
                break;
            default:
                FAIL() << "no such step: " << *step;
        }
    }
    const int parts = take();
    EXPECT_EQ(fills->usable(), GetParam().usable);
    // Without fills the window paints parts: something must be listed
    // for every change.
    if (!fills->usable()) {
        EXPECT_GT(parts, 0);
    }
    EXPECT_EQ(std::memcmp(shown->pixels, screenBuffer().pixels, sizeof shown->pixels), 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, WhenFillsServe,
                         ::testing::Values(NoFillsCase{"OnePictureOfStars", "sh", true},
                                           NoFillsCase{"NothingChanged", "nh", true},
                                           NoFillsCase{"TwoPicturesBeforeATake", "shsh", true},
                                           NoFillsCase{"ANewScreen", "Bh", false},
                                           NoFillsCase{"MoreRunsThanFillsHold", "ch", false}),
                         CaseName{});

}  // namespace
