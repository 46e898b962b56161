// The window's paint, apart from SDL: what of a new picture is found to have
// changed, and how the picture's colour numbers land on a scaled output.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/window/changed_regions.h"
#include "platform/window/picture_cadence.h"
#include "platform/window/picture_geometry.h"
#include "platform/window/picture_handover.h"
#include "platform/window/picture_scaling.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/starfield.h"
#include "tests/support/drawing_test.h"
#include "tests/support/test_cases.h"

namespace platform {

// Kept in namespace platform, beside PaintRect, because GoogleTest finds a printer through the
// argument's namespace. Without it a failed EXPECT_EQ on rectangles would show raw bytes instead
// of the four numbers.
std::ostream& operator<<(std::ostream& os, const PaintRect& rect) {
    return os << "{x " << rect.x << ", y " << rect.y << ", w " << rect.w << ", h " << rect.h << "}";
}

}  // namespace platform

namespace {

using platform::PaintRect;

// A picture whose every pixel differs from its neighbours, so that a pixel
// taken from the wrong place shows.
void fillPattern(Framebuffer& frame) {
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            // A step right adds 7 and a step down adds 3, modulo the palette size. With sixteen
            // colours (1, 0) holds 7, (0, 1) holds 3 and (3, 0) holds 21 % 16 = 5, so a shift by
            // one column or row changes the colour.
            frame.pixels[y][x] = static_cast<std::uint8_t>((x * 7 + y * 3) % kPaletteSize);
        }
    }
}

struct Point {
    int x;
    int y;
};

// The key property: painting only the changed parts onto the old picture
// leaves the same pixels as painting the new picture whole, at any scale.
struct ScaleCase {
    const char* name;
    int outputWidth;
    int outputHeight;
};

class ScaledPaint : public ::testing::TestWithParam<ScaleCase> {
  protected:
    // The sixteen values differ from one another, so comparing output pixels is as good as
    // comparing colour numbers.
    static constexpr std::uint32_t kPalette[kPaletteSize] = {
        0x000000, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777,
        0x888888, 0x999999, 0xAAAAAA, 0xBBBBBB, 0xCCCCCC, 0xDDDDDD, 0xEEEEEE, 0xFFFFFF,
    };
    // No palette entry has anything in its top byte, so this value cannot come from painting. A
    // pixel that still holds it was never written.
    static constexpr std::uint32_t kUntouched = 0xDEADBEEF;

    struct Output {
        int width;
        int height;
        std::vector<std::uint32_t> pixels;
        // Rows follow one another without padding. There is no bounds check: x and y must lie
        // inside the output.
        std::uint32_t at(int x, int y) const {
            return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)];
        }
        // The painter is given the address of the part's own first pixel, not that of the output,
        // so the same call serves the whole picture and a small region. The rectangle must begin
        // inside the output.
        std::uint32_t* start(const PaintRect& rect) {
            return pixels.data() + static_cast<std::size_t>(rect.y) * width + rect.x;
        }
        // Counted in bytes, while start() counts in pixels: an output 640 wide has a pitch of
        // 2560.
        int pitchBytes() const { return width * static_cast<int>(sizeof(std::uint32_t)); }
    };

    // Filling the whole output with kUntouched lets the tests see both a pixel missed inside the
    // picture and one written on the border around it.
    static Output blankOutput(const ScaleCase& c) {
        return Output{c.outputWidth, c.outputHeight,
                      std::vector<std::uint32_t>(
                          static_cast<std::size_t>(c.outputWidth) * c.outputHeight, kUntouched)};
    }

    // The picture's rectangle is passed twice: once as the place that sets the scale, once as the
    // part to paint. Painting a region later changes just the second.
    static void paintWhole(const Framebuffer& frame, Output& output, const PaintRect& picture) {
        platform::paintScaled(frame, kPalette, output.start(picture), output.pitchBytes(), picture,
                              picture);
    }
};

TEST_P(ScaledPaint, EachOutputPixelShowsTheNearestPicturePixel) {
    const ScaleCase& c = GetParam();
    // On the heap because a frame is large: 640 x 480 pixels are too much to put on the stack
    // several times over.
    auto frame = std::make_unique<Framebuffer>();
    fillPattern(*frame);
    Output output = blankOutput(c);
    const PaintRect picture = platform::pictureRectIn(c.outputWidth, c.outputHeight);
    paintWhole(*frame, output, picture);

    int wrong = 0;
    for (int y = 0; y < c.outputHeight; ++y) {
        for (int x = 0; x < c.outputWidth; ++x) {
            // The right and bottom edges are exclusive. In the 1400 x 1000 output the picture
            // starts at (60, 20), so (59, 20) must still be untouched and (60, 20) must show
            // picture pixel (0, 0).
            const bool inPicture = x >= picture.x && x < picture.x + picture.w && y >= picture.y &&
                                   y < picture.y + picture.h;
            std::uint32_t expected = kUntouched;
            if (inPicture) {
                // Multiplied before dividing, and rounded down. In the 1400 x 1000 output, x 62
                // and x 63 both give column 1: 2 * 640 / 1280 and 3 * 640 / 1280. Since x is below
                // the picture's right edge, the result stays below kScreenWidth.
                const int sourceX = (x - picture.x) * kScreenWidth / picture.w;
                const int sourceY = (y - picture.y) * kScreenHeight / picture.h;
                expected = kPalette[frame->at(sourceX, sourceY)];
            }
            // The count goes up on a mismatch alone, because && skips it otherwise. The first five
            // are described and the rest merely counted, so a wrong scale does not flood the
            // output with a message per pixel.
            if (output.at(x, y) != expected && ++wrong <= 5) {
                ADD_FAILURE() << "output pixel (" << x << ", " << y << ") is " << std::hex
                              << output.at(x, y) << ", not " << expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_P(ScaledPaint, PaintingTheChangesEqualsPaintingEverything) {
    const ScaleCase& c = GetParam();
    auto shown = std::make_unique<Framebuffer>();
    fillPattern(*shown);
    auto next = std::make_unique<Framebuffer>(*shown);
    // Changes at the picture's edges, a status line and scattered pixels.
    for (const Point& point : std::vector<Point>{
             {0, 0}, {639, 0}, {0, 479}, {639, 479}, {321, 241}, {322, 241}, {17, 90}, {600, 91}}) {
        // Flipping bits 0 and 2 changes any colour and keeps it within sixteen: 0 becomes 5, 15
        // becomes 10.
        next->pixels[point.y][point.x] ^= 0x05;
    }
    // Some pixels of this line do not change: column 22 already holds (22 * 7 + 300 * 3) % 16 =
    // 14. The changes found therefore have gaps in them, as real text on a status line would.
    for (int x = 10; x < 200; ++x) next->pixels[300][x] = 14;

    const PaintRect picture = platform::pictureRectIn(c.outputWidth, c.outputHeight);
    Output painted = blankOutput(c);
    paintWhole(*shown, painted, picture);
    // The whole picture goes over, and the window finds what differs.
    auto handOver = std::make_unique<platform::PictureHandOver>();
    handOver->hand(*next);
    PaintRect regions[platform::kMaxChangedRegions];
    // This brings shown up to the new picture and fills regions with what differed, in picture
    // pixels. That is why the repaint below reads from shown and not from next.
    const int count = handOver->takeInto(*shown, regions);
    // The four corners changed, so a single region would have to be the whole picture, and the
    // comparison at the end would set one full paint against another.
    ASSERT_GT(count, 1);
    for (int i = 0; i < count; ++i) {
        const PaintRect output = platform::outputRectFor(picture, regions[i]);
        // On a shrunk output a region can fall between the pixels that are shown. At half size
        // picture pixel (1, 1) has no output pixel, and there is nothing to paint for it.
        if (output.empty()) continue;
        // The full picture rectangle still goes along with the part. The scale and the rounding
        // must be taken from the picture's origin, or a region's pixels would be picked
        // differently from those of a whole paint.
        platform::paintScaled(*shown, kPalette, painted.start(output), painted.pitchBytes(),
                              picture, output);
    }

    Output whole = blankOutput(c);
    paintWhole(*next, whole, picture);
    // Compares the borders as well as the picture, so a region painted past the edge fails too.
    // Comparing to a single bool keeps the pixel values out of the failure message.
    EXPECT_TRUE(painted.pixels == whole.pixels);
}

// Whole multiples with and without a border, an exact half, and a size that is no whole fraction
// of the picture, where rounding at region edges matters most.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ScaledPaint,
    ::testing::Values(ScaleCase{"AsIs", 640, 480}, ScaleCase{"Doubled", 1280, 960},
                      ScaleCase{"DoubledAndCentred", 1400, 1000}, ScaleCase{"Tripled", 1920, 1440},
                      ScaleCase{"Quadrupled", 2560, 1920}, ScaleCase{"ShrunkToHalf", 320, 240},
                      ScaleCase{"ShrunkToAnOddSize", 501, 377}),
    CaseName{});

TEST(ScaledPaint16, WritesTwoBytePixelsOnlyInsideThePart) {
    auto frame = std::make_unique<Framebuffer>();
    fillPattern(*frame);
    // No entry is 0, the value the output is filled with, so a pixel that was not written cannot
    // pass for a painted one.
    constexpr std::uint16_t kPalette[kPaletteSize] = {0x100, 0x101, 0x102, 0x103, 0x104, 0x105,
                                                      0x106, 0x107, 0x108, 0x109, 0x10A, 0x10B,
                                                      0x10C, 0x10D, 0x10E, 0x10F};
    constexpr int kWidth = 1280;
    constexpr int kHeight = 960;
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0);
    const PaintRect picture{0, 0, kWidth, kHeight};
    // At twice the size column 10 starts at 20 and three columns become six; row 20 starts at 40
    // and two rows become four.
    const PaintRect output = platform::outputRectFor(picture, PaintRect{10, 20, 3, 2});
    ASSERT_EQ(output, (PaintRect{20, 40, 6, 4}));
    // The pointer moves in pixels, but the pitch is in bytes: 1280 two-byte pixels make 2560.
    platform::paintScaled(*frame, kPalette, pixels.data() + output.y * kWidth + output.x,
                          kWidth * 2, picture, output);
    // Looks at the part and a margin of two pixels on each side, so a write one pixel too far in
    // any direction is caught.
    for (int y = 38; y < 46; ++y) {
        for (int x = 18; x < 28; ++x) {
            const bool inside = x >= 20 && x < 26 && y >= 40 && y < 44;
            // Halving leads back to the picture: output columns 20 to 25 show columns 10 to 12,
            // and rows 40 to 43 show rows 20 and 21.
            const std::uint16_t expected = inside ? kPalette[frame->at(x / 2, y / 2)] : 0;
            EXPECT_EQ(pixels[static_cast<std::size_t>(y) * kWidth + x], expected)
                << "at (" << x << ", " << y << ")";
        }
    }
}

struct PlacementCase {
    const char* name;
    int outputWidth;
    int outputHeight;
    // Where the whole picture lands, in output pixels.
    PaintRect picture;
    // In the picture's own pixels; partOutput is the same part in output pixels, and is all zero
    // when none of it is shown.
    PaintRect part;
    PaintRect partOutput;
};

class PicturePlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PicturePlacement, PlacesThePictureAndItsParts) {
    const PlacementCase& c = GetParam();
    const PaintRect picture = platform::pictureRectIn(c.outputWidth, c.outputHeight);
    EXPECT_EQ(picture, c.picture);
    // The part is placed relative to the picture, border included. In the 1279 x 959 window the
    // last pixel (639, 479) moves by (319, 239) to (958, 718).
    EXPECT_EQ(platform::outputRectFor(picture, c.part), c.partOutput);
}

// The borders are half of what is left over, rounded down: (1400 - 1280) / 2 = 60 and (1279 - 640)
// / 2 = 319. One pixel short of double in either direction falls back to single size.
INSTANTIATE_TEST_SUITE_P(
    Outputs, PicturePlacement,
    ::testing::Values(
        PlacementCase{"AsIs", 640, 480, {0, 0, 640, 480}, {3, 5, 2, 1}, {3, 5, 2, 1}},
        PlacementCase{"Doubled", 1280, 960, {0, 0, 1280, 960}, {3, 5, 2, 1}, {6, 10, 4, 2}},
        // A wider window keeps the whole multiple and centres it.
        PlacementCase{
            "CentredInAWideWindow", 1400, 1000, {60, 20, 1280, 960}, {0, 0, 1, 1}, {60, 20, 2, 2}},
        PlacementCase{"JustUnderDoubleStaysSingle",
                      1279,
                      959,
                      {319, 239, 640, 480},
                      {639, 479, 1, 1},
                      {958, 718, 1, 1}},
        // Shrunk to half, every other picture pixel is not shown at all.
        PlacementCase{"ShrunkHidesAPixel", 320, 240, {0, 0, 320, 240}, {1, 1, 1, 1}, {}},
        PlacementCase{"ShrunkShowsAPair", 320, 240, {0, 0, 320, 240}, {2, 2, 2, 2}, {1, 1, 1, 1}},
        PlacementCase{"ShrunkInATallWindow",
                      320,
                      400,
                      {0, 80, 320, 240},
                      {0, 0, 640, 480},
                      {0, 80, 320, 240}}),
    CaseName{});

// Two stations on one desktop, one on each half, must not cover each other.
struct Placement {
    const char* name;
    // The part of the display a window may use. It need not start at (0, 0): below a panel it
    // starts at row 40, and the window's place is counted from there.
    platform::PaintRect usable;
    platform::WindowPlace place;
    // The picture's area alone, without the window manager's frame.
    platform::PaintRect window;
};

class WindowPlacement : public ::testing::TestWithParam<Placement> {};

// The expected places fit 40 rows kept above the window and 8 pixels on each other side. Centred
// on 1920 x 1080 at double size, 1080 - 48 - 960 leaves 72 rows, so y is 40 + 36 = 76. A half of
// 640 columns cannot hold 640 plus both borders, so there x is just the half's start plus 8.
TEST_P(WindowPlacement, IsAWholeMultipleInTheMiddleOfItsPart) {
    const Placement& c = GetParam();
    const platform::PaintRect window = platform::windowRectFor(c.usable, c.place);
    EXPECT_EQ(window.x, c.window.x);
    EXPECT_EQ(window.y, c.window.y);
    EXPECT_EQ(window.w, c.window.w);
    EXPECT_EQ(window.h, c.window.h);
}

// Room is kept for a window manager's frame: a title bar above, a border
// on the other sides.
INSTANTIATE_TEST_SUITE_P(
    Displays, WindowPlacement,
    ::testing::Values(Placement{"CentreOfFullHd",
                                {0, 0, 1920, 1080},
                                platform::WindowPlace::Centre,
                                {320, 76, 1280, 960}},
                      Placement{"LeftHalfOfFullHd",
                                {0, 0, 1920, 1080},
                                platform::WindowPlace::LeftHalf,
                                {160, 316, 640, 480}},
                      Placement{"RightHalfOfFullHd",
                                {0, 0, 1920, 1080},
                                platform::WindowPlace::RightHalf,
                                {1120, 316, 640, 480}},
                      Placement{"AHalfJustTwoPicturesWideHoldsOneWithItsFrame",
                                {0, 0, 2560, 1080},
                                platform::WindowPlace::RightHalf,
                                {1600, 316, 640, 480}},
                      Placement{"AreaBelowAPanel",
                                {0, 40, 1280, 984},
                                platform::WindowPlace::LeftHalf,
                                {8, 308, 640, 480}},
                      Placement{"TooSmallForTwoStartsAtTheHalf",
                                {0, 0, 1024, 768},
                                platform::WindowPlace::RightHalf,
                                {520, 160, 640, 480}},
                      // Twice the picture is 960 rows, and the title bar would not fit.
                      Placement{"ADisplay1600By1000TakesOnceWithItsTitleBar",
                                {0, 0, 1600, 1000},
                                platform::WindowPlace::Centre,
                                {480, 276, 640, 480}},
                      Placement{"A4kDisplayTakesFourTimes",
                                {0, 0, 3840, 2160},
                                platform::WindowPlace::Centre,
                                {640, 136, 2560, 1920}},
                      Placement{"ASmallScreenStillOnce",
                                {0, 0, 800, 600},
                                platform::WindowPlace::Centre,
                                {80, 76, 640, 480}}),
    CaseName{});

TEST(WindowPlacement, HalvesDoNotOverlap) {
    const platform::PaintRect usable{0, 0, 1920, 1080};
    const platform::PaintRect left =
        platform::windowRectFor(usable, platform::WindowPlace::LeftHalf);
    const platform::PaintRect right =
        platform::windowRectFor(usable, platform::WindowPlace::RightHalf);
    // The right edge is exclusive, so touching would be allowed. Here the left window ends at 160
    // + 640 = 800 and the right one starts at 1120.
    EXPECT_LE(left.x + left.w, right.x);
}

// The tighter side decides: 1920 x 1080 holds three pictures across but two down, so the scale is
// 2. No room is taken off for a frame here: 1440 rows count as exactly three times 480. An area
// smaller than the picture still gives 1, never 0.
TEST(WholeScale, IsTheLargestWholeMultipleThatFitsAndAtLeastOne) {
    EXPECT_EQ(platform::wholeScaleFor(1920, 1080), 2);
    EXPECT_EQ(platform::wholeScaleFor(2560, 1440), 3);
    EXPECT_EQ(platform::wholeScaleFor(800, 600), 1);
    EXPECT_EQ(platform::wholeScaleFor(300, 200), 1);
}

}  // namespace

namespace {

using Clock = platform::PictureCadence::Clock;
using std::chrono::milliseconds;

struct CadenceCase {
    const char* name;
    std::vector<int> takenMs;  // when each taken picture was handed over
    bool stoppedAfter;         // a look found nothing after the last one
    // When the next look is due, on the same scale as takenMs; empty when no look should be
    // planned.
    std::optional<int> lookMs;
};

class Cadence : public ::testing::TestWithParam<CadenceCase> {};

TEST_P(Cadence, LooksWhenTheNextPictureOfASteadyPaceIsDue) {
    const CadenceCase& c = GetParam();
    // Well away from the clock's zero, so a time point left at its default cannot be mistaken for
    // one of the times under test.
    const Clock::time_point start{std::chrono::hours(1)};
    platform::PictureCadence cadence;
    for (int ms : c.takenMs) cadence.took(start + milliseconds(ms));
    if (c.stoppedAfter) cadence.stopLooking();
    const std::optional<Clock::time_point> look = cadence.nextLook();
    // Must be an ASSERT: the block below reads lookMs once a look exists, and that is valid only
    // if both sides agree on having one.
    ASSERT_EQ(look.has_value(), c.lookMs.has_value());
    if (look) {
        EXPECT_EQ(*look, start + milliseconds(*c.lookMs));
    }
}

// The cases at the limit are built from the platform's own constants, so they move along when the
// constants are tuned. The cases with plain numbers still need 21 ms to count as a steady pace.
constexpr int kSteadyMs = static_cast<int>(platform::kSteadyPictureInterval.count());
constexpr int kAfterDueMs = static_cast<int>(platform::kLookAfterDue.count());

// The next picture is expected one interval after the last: taken at 100 and 121, it is due at
// 142, and the look comes kAfterDueMs later. With 100, 130 and 150 the last interval of 20 counts,
// not the 30 before it. An interval of exactly kSteadyMs is still a pace; one millisecond more is
// not.
INSTANTIATE_TEST_SUITE_P(
    Paces, Cadence,
    ::testing::Values(
        CadenceCase{"NothingTakenYet", {}, false, std::nullopt},
        CadenceCase{"OnePictureIsNoPace", {100}, false, std::nullopt},
        CadenceCase{"TheStars", {100, 121}, false, 142 + kAfterDueMs},
        CadenceCase{"TheLatestIntervalCounts", {100, 130, 150}, false, 170 + kAfterDueMs},
        CadenceCase{"JustSteady", {100, 100 + kSteadyMs}, false, 100 + 2 * kSteadyMs + kAfterDueMs},
        CadenceCase{"TooSlowForAPace", {100, 101 + kSteadyMs}, false, std::nullopt},
        // Handed over once but taken twice: no interval to go by.
        CadenceCase{"SameHandOverAgain", {100, 121, 121}, false, std::nullopt},
        CadenceCase{"ALookFoundNothing", {100, 121}, true, std::nullopt},
        CadenceCase{"LookingAgainAfterAStop", {100, 121, 142}, false, 163 + kAfterDueMs}),
    CaseName{});

}  // namespace

namespace {

// Marks set by hand, as the drawing would set them.
struct MarkedRun {
    int y;
    // Both ends belong to the run: a single pixel has firstX equal to lastX.
    int firstX;
    int lastX;
};

struct MarkedCase {
    const char* name;
    std::vector<MarkedRun> runs;
    // In the order in which the regions are returned, since the lists are compared entry by entry.
    std::vector<PaintRect> expected;
    // May be lowered to run out of regions early, but not raised: the test's array has
    // kMaxChangedRegions entries.
    int maxRegions = platform::kMaxChangedRegions;
};

// A block of rows, each marked from firstX to lastX.
std::vector<MarkedRun> block(int top, int bottom, int firstX, int lastX) {
    std::vector<MarkedRun> runs;
    // The bottom row is included, so block(10, 19, ...) marks ten rows.
    for (int y = top; y <= bottom; ++y) runs.push_back(MarkedRun{y, firstX, lastX});
    return runs;
}

// Lets a case be written as a sum of blocks. The runs of a come first, and the marks are set in
// that order.
std::vector<MarkedRun> operator+(std::vector<MarkedRun> a, const std::vector<MarkedRun>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class MarkedRegions : public ::testing::TestWithParam<MarkedCase> {};

TEST_P(MarkedRegions, HoldEveryMarkedPixelAndReadNoPixel) {
    const MarkedCase& c = GetParam();
    auto picture = std::make_unique<Framebuffer>();
    picture->keepsChangeMarks = true;
    picture->clearChangeMarks();
    for (const MarkedRun& run : c.runs) picture->markChanged(run.firstX, run.lastX, run.y);
    // Pixels that differ from everything around them but are not marked
    // must not matter.
    picture->pixels[200][200] = 9;

    PaintRect regions[platform::kMaxChangedRegions];
    const int count = platform::markedRegions(*picture, regions, c.maxRegions);
    // Built from the first count entries, so a wrong number of regions fails as well as a wrong
    // rectangle.
    EXPECT_EQ(std::vector<PaintRect>(regions, regions + count), c.expected);
}

// Pixel 100 lies in the run from 96 to 103, hence {96, 7, 8, 1}. In the last case the third speck,
// {8, 200, 8, 1}, finds both regions used. Joined to the first it makes 16 x 201 = 3216 pixels;
// joined to the second it would make 600 x 101 = 60600, so the first takes it.
INSTANTIATE_TEST_SUITE_P(
    Marks, MarkedRegions,
    // Marks hold runs of eight pixels: a change is found as the runs it
    // touches.
    ::testing::Values(
        MarkedCase{"NothingMarked", {}, {}},
        MarkedCase{"OnePixel", {{7, 100, 100}}, {{96, 7, 8, 1}}},
        MarkedCase{"TheLastPixel", {{479, 639, 639}}, {{632, 479, 8, 1}}},
        MarkedCase{"ARunAcrossTwoCells", {{2, 5, 9}}, {{0, 2, 16, 1}}},
        // Marked in two pieces, and close: one span.
        MarkedCase{"CloseAcrossAPieceEdge", {{5, 60, 61}, {5, 70, 70}}, {{56, 5, 16, 1}}},
        MarkedCase{"FarApartInARow", {{0, 0, 0}, {0, 639, 639}}, {{0, 0, 8, 1}, {632, 0, 8, 1}}},
        // Runs in one piece, with unmarked cells between, join up.
        MarkedCase{"TwoRunsInOnePiece", {{3, 10, 12}, {3, 30, 31}}, {{8, 3, 24, 1}}},
        MarkedCase{"ABlockOfRows", {{10, 50, 60}, {11, 50, 60}, {12, 50, 60}}, {{48, 10, 16, 3}}},
        MarkedCase{"AWholeRow", {{9, 0, 639}}, {{0, 9, 640, 1}}},
        // A cursor step: the cell it leaves and the one it enters.
        MarkedCase{"AdjacentBlocksAreOneRegion",
                   block(10, 19, 50, 60) + block(20, 29, 50, 60),
                   {{48, 10, 16, 20}}},
        // Two specks do not become a box mostly of unmarked pixels.
        MarkedCase{"ScatteredSpecksStayApart",
                   {{10, 50, 50}, {19, 60, 60}},
                   {{48, 10, 8, 1}, {56, 19, 8, 1}}},
        MarkedCase{"DistantBlocksAreTwo",
                   block(10, 29, 50, 69) + block(300, 319, 60, 79),
                   {{48, 10, 24, 20}, {56, 300, 24, 20}}},
        // With no region left, a change goes where it wastes least.
        MarkedCase{"NoRegionLeft",
                   {{0, 5, 5}, {100, 600, 600}, {200, 10, 10}},
                   {{0, 0, 16, 201}, {600, 100, 8, 1}},
                   2}),
    CaseName{});

TEST(MarkedRegionsOfAWholeScreen, AreOneRegion) {
    auto picture = std::make_unique<Framebuffer>();
    picture->markAllChanged();
    PaintRect regions[platform::kMaxChangedRegions];
    // An ASSERT, because regions[0] is read next and holds nothing if no region was found.
    ASSERT_EQ(platform::markedRegions(*picture, regions, platform::kMaxChangedRegions), 1);
    EXPECT_EQ(regions[0], (PaintRect{0, 0, kScreenWidth, kScreenHeight}));
}

// Hundreds of specks, as a screen of moving stars makes: the regions stay
// close to the marks instead of boxing the screen in.
TEST(MarkedRegionsOfScatteredSpecks, CoverLittleMoreThanTheMarks) {
    auto picture = std::make_unique<Framebuffer>();
    picture->keepsChangeMarks = true;
    picture->clearChangeMarks();
    // A fixed start gives the same specks on every run, so a failure can be repeated.
    std::uint32_t random = 1;
    // Gives a number from 0 to n - 1. The multiplication wraps around, which is well defined for
    // unsigned numbers. The upper half is used because the low bits of such a generator repeat
    // after a short cycle.
    const auto below = [&random](int n) {
        random = random * 22695477u + 1u;
        return static_cast<int>((random >> 16) % static_cast<std::uint32_t>(n));
    };
    for (int speck = 0; speck < 400; ++speck) {
        // At most 629, so the ten pixels of a speck end at column 638 and stay on the screen.
        const int x = below(kScreenWidth - 10);
        picture->markChanged(x, x + 9, below(kScreenHeight));
    }
    long long markedPixels = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        // Counted from the marks and not as 400 times ten pixels: specks may overlap, and marks
        // are wider than the pixels that set them.
        for (int x = 0; x < kScreenWidth; ++x) markedPixels += picture->markedChanged(x, y) ? 1 : 0;
    }
    PaintRect regions[platform::kMaxChangedRegions];
    const int count = platform::markedRegions(*picture, regions, platform::kMaxChangedRegions);
    long long paintedPixels = 0;
    for (int i = 0; i < count; ++i)
        paintedPixels += static_cast<long long>(regions[i].w) * regions[i].h;
    // A speck touches at most three runs of eight, so 400 of them mark no more than 9600 pixels
    // and the limit is at most 28800. One box around the whole screen would be 307200.
    EXPECT_LE(paintedPixels, 3 * markedPixels);
}

// A present as the window does it: the parts the drawing marked are handed
// over, and the marks start again.
void present(platform::PictureHandOver& handOver) {
    // The buffer the drawing calls write to, shared by the whole program; the steps of the
    // hand-over test draw into it.
    Framebuffer& frame = screenBuffer();
    handOver.hand(frame);
    // Must come after the hand-over, which relies on the marks. Clearing first would lose what was
    // drawn since the last present.
    frame.clearChangeMarks();
}

bool insideAny(int x, int y, const PaintRect* parts, int count) {
    for (int i = 0; i < count; ++i) {
        const PaintRect& part = parts[i];
        // Right and bottom edges are exclusive, so parts that touch do not both claim a pixel.
        // With no parts the answer is false.
        if (x >= part.x && x < part.x + part.w && y >= part.y && y < part.y + part.h) return true;
    }
    return false;
}

// What the game does to the picture, and when the window takes it:
//   s  the stars move      b  a small bar      B  a bar over the whole screen
//   k  the window begins (a black picture)     h  a present
//   t  the window takes what was handed over
struct HandOverCase {
    const char* name;
    // One letter per step, run from left to right. A t must directly follow an h: the take is
    // compared with the screen as it is then, so anything drawn after the last present would count
    // as missing.
    const char* steps;
};

// The parameter comes in through WithParamInterface because DrawingTest already brings the fixture
// base; TestWithParam would add a second one.
class HandOver : public DrawingTest, public ::testing::WithParamInterface<HandOverCase> {
  protected:
    void SetUp() override {
        // Set before the base's SetUp, so that it already holds while the drawing is being set up.
        machine.video.readsMarks = true;  // as the window does
        DrawingTest::SetUp();
    }
};

TEST_P(HandOver, BringsTheShownPictureToTheDrawnOneAndNamesWhatChanged) {
    auto handOver = std::make_unique<platform::PictureHandOver>();
    auto shown = std::make_unique<Framebuffer>();
    fillPattern(*shown);  // what the window showed before graphics began
    // Black has to replace the pattern completely. A pixel of the pattern left behind would differ
    // from the screen and fail the comparison at the first take.
    handOver->handBlack();
    PaintRect ignored[platform::kMaxChangedRegions];
    handOver->takeInto(*shown, ignored);
    Starfield upper(0, 190);
    Starfield lower(220, 240);
    // Goes up with each bar, so that a bar drawn over the one before changes its pixels instead of
    // repeating them.
    int colour = 1;
    int takes = 0;
    for (const char* step = GetParam().steps; *step != '\0'; ++step) {
        switch (*step) {
            case 's':
                upper.step();
                lower.step();
                break;
            case 'b':
                setfillstyle(SOLID_FILL, colour++ % kPaletteSize);
                bar(300, 200, 340, 230);
                break;
            case 'B':
                setfillstyle(SOLID_FILL, colour++ % kPaletteSize);
                bar(0, 0, 639, 479);
                break;
            case 'k':
                // As graphics mode starts: the whole screen is marked, and
                // its first present follows the black picture.
                cleardevice();
                handOver->handBlack();
                break;
            case 'h':
                present(*handOver);
                break;
            case 't': {
                ++takes;
                // The take overwrites shown, so the old picture is kept to find out which pixels
                // really changed.
                auto before = std::make_unique<Framebuffer>(*shown);
                PaintRect parts[platform::kMaxChangedRegions];
                ASSERT_TRUE(handOver->waiting()) << "take " << takes;
                const int count = handOver->takeInto(*shown, parts);
                // One take collects all the presents made since the last one; nothing may stay
                // behind for a second.
                EXPECT_FALSE(handOver->waiting());
                ASSERT_EQ(std::memcmp(shown->pixels, screenBuffer().pixels, sizeof shown->pixels),
                          0)
                    << "take " << takes;
                for (int y = 0; y < kScreenHeight; ++y) {
                    for (int x = 0; x < kScreenWidth; ++x) {
                        // The parts may cover pixels that stayed the same. Only the opposite is an
                        // error: the window paints just the parts, so a change outside them would
                        // never reach the display.
                        if (shown->at(x, y) == before->at(x, y)) continue;
                        ASSERT_TRUE(insideAny(x, y, parts, count))
                            << "take " << takes << ", pixel " << x << ", " << y;
                    }
                }
                break;
            }
            default:
                // Ends the test at a mistyped letter, which would otherwise be skipped and leave
                // the case testing less than it says.
                FAIL() << "no such step: " << *step;
        }
    }
}

// Between them the cases take after one present and after up to five, and put a full-screen change
// or a new beginning before, between and after smaller ones, where older parts must not undo newer
// pixels.
INSTANTIATE_TEST_SUITE_P(Presents, HandOver,
                         ::testing::Values(HandOverCase{"StarsTakenOneByOne", "shtshtshtsht"},
                                           HandOverCase{"StarsTakenEveryThird", "shshshtshshsht"},
                                           // More parts than there is room for.
                                           HandOverCase{"StarsNotTakenForLong", "shshshshsht"},
                                           HandOverCase{"ANewScreen", "Bhtshtbht"},
                                           HandOverCase{"ANewScreenAndMoreBeforeATake",
                                                        "Bhshbhsht"},
                                           HandOverCase{"ChangesAfterANewScreen", "Bhtbhsht"},
                                           HandOverCase{"AFreshBeginning", "shtkshtsht"},
                                           HandOverCase{"ABeginningNotYetTaken", "shkshbht"}),
                         CaseName{});

TEST(HandOverOfNothing, LeavesNothingWaiting) {
    auto handOver = std::make_unique<platform::PictureHandOver>();
    EXPECT_FALSE(handOver->waiting());
    auto shown = std::make_unique<Framebuffer>();
    fillPattern(*shown);
    auto before = std::make_unique<Framebuffer>(*shown);
    PaintRect parts[platform::kMaxChangedRegions];
    // Taking without a present is allowed: it reports no parts and leaves the shown picture as it
    // was.
    EXPECT_EQ(handOver->takeInto(*shown, parts), 0);
    EXPECT_EQ(std::memcmp(shown->pixels, before->pixels, sizeof shown->pixels), 0);
}

struct JoinCase {
    const char* name;
    std::vector<PaintRect> rects;
    std::vector<PaintRect> expected;
};

class JoinForUpdate : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinForUpdate, JoinsNeighboursInTheListWhileTheyWasteLittle) {
    // A copy, because the list is joined in place and the test parameter is const.
    std::vector<PaintRect> rects = GetParam().rects;
    const int count = platform::joinForUpdate(rects.data(), static_cast<int>(rects.size()));
    // The entries after count are left over from the joining and mean nothing.
    EXPECT_EQ(std::vector<PaintRect>(rects.begin(), rects.begin() + count), GetParam().expected);
}

constexpr int kWorth = platform::kPixelsWorthAnUpdate;

// A join is measured against the box grown so far. In ARunOfSpecks the first two make {0, 0, 11,
// 2} and the third widens it to {0, 0, 21, 3}; the fourth would make it 601 x 401 and stays apart.
// In FarThenNearTheFirst the first and third would waste only 20 pixels, but the far one stands
// between them.
INSTANTIATE_TEST_SUITE_P(
    Lists, JoinForUpdate,
    ::testing::Values(JoinCase{"None", {}, {}}, JoinCase{"One", {{5, 5, 2, 2}}, {{5, 5, 2, 2}}},
                      JoinCase{"TwoSpecksNearby", {{0, 0, 1, 1}, {30, 20, 1, 1}}, {{0, 0, 31, 21}}},
                      // Joined, the box would hold 64 rows between them,
                      // kWorth pixels that neither held; 65 rows are too many.
                      JoinCase{"JustCloseEnough",
                               {{0, 0, 64, 1}, {0, kWorth / 64 + 1, 64, 1}},
                               {{0, 0, 64, kWorth / 64 + 2}}},
                      JoinCase{"JustTooFarApart",
                               {{0, 0, 64, 1}, {0, kWorth / 64 + 2, 64, 1}},
                               {{0, 0, 64, 1}, {0, kWorth / 64 + 2, 64, 1}}},
                      // Only neighbours in the list are joined.
                      JoinCase{"FarThenNearTheFirst",
                               {{0, 0, 10, 10}, {0, 400, 600, 10}, {12, 0, 10, 10}},
                               {{0, 0, 10, 10}, {0, 400, 600, 10}, {12, 0, 10, 10}}},
                      JoinCase{"ARunOfSpecks",
                               {{0, 0, 1, 1}, {10, 1, 1, 1}, {20, 2, 1, 1}, {600, 400, 1, 1}},
                               {{0, 0, 21, 3}, {600, 400, 1, 1}}}),
    CaseName{});

// No size the desktop asks for may cost more than a window that fills the
// largest display; the window the station opens must still fit.
struct CapCase {
    const char* name;
    std::vector<platform::WindowSize> displays;
    // The largest window size allowed, each side on its own; it need not match a display that
    // exists.
    platform::WindowSize cap;
};

class WindowCap : public ::testing::TestWithParam<CapCase> {};

TEST_P(WindowCap, IsTheLargestDisplayAndNeverLessThanThePicture) {
    const CapCase& c = GetParam();
    EXPECT_EQ(platform::windowSizeCap(c.displays), c.cap);
}

// Width and height are each the largest found: 1920 from the landscape display, 1920 from the
// portrait one. A result below 640 x 480 is raised to that, and without any display the cap is
// four times the picture. A display reporting 0 x 0 changes nothing beside a real one.
INSTANTIATE_TEST_SUITE_P(
    Displays, WindowCap,
    ::testing::Values(
        CapCase{"OneDisplay", {{1920, 1080}}, {1920, 1080}},
        // Full screen fits on either of a landscape and a portrait display.
        CapCase{"EachSideFromTheDisplayWithTheMost", {{1920, 1080}, {1080, 1920}}, {1920, 1920}},
        CapCase{"SmallerThanThePicture", {{320, 200}}, {640, 480}},
        CapCase{"NoneKnown", {}, {2560, 1920}},
        CapCase{"OneSayingNothing", {{0, 0}, {1280, 1024}}, {1280, 1024}}),
    CaseName{});

// The proportions are not kept: 32767 x 600 becomes 1920 x 600, with the height untouched. A size
// within the cap comes back unchanged and is not enlarged to it.
TEST(WindowCap, CutsEachSideOnItsOwn) {
    const platform::WindowSize cap{1920, 1080};
    EXPECT_EQ(platform::cappedWindowSize({32767, 32767}, cap), cap);
    EXPECT_EQ(platform::cappedWindowSize({32767, 600}, cap), (platform::WindowSize{1920, 600}));
    EXPECT_EQ(platform::cappedWindowSize({800, 600}, cap), (platform::WindowSize{800, 600}));
}

}  // namespace
