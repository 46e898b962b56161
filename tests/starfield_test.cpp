// The start-up starfield and the random sequence behind it.

#include "screen/starfield.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "tests/support/drawing_test.h"
#include "tests/support/test_cases.h"

namespace {

class StarfieldTest : public DrawingTest {
  protected:
    // Every star of `field` on its own row, far from the others.
    static void spreadStars(Starfield& field) {
        for (int i = 0; i < kStarCount; ++i) {
            field.x[i] = 320;
            // The spread rows begin at 200, clear of rows 5 and 10 where the tests place their own
            // stars. To fit a screen of 480 rows this allows at most 280 stars.
            field.y[i] = static_cast<std::int16_t>(200 + i);
            field.colour[i] = 1;
        }
    }
};

// Draws of the documented generator from its start, and what randomBelow
// makes of each: r * n / 32768, truncated.
struct Draw {
    std::int16_t n;
    std::int16_t result;
};

// Each call uses up one draw, so the order of the table matters. With r 346 and n 32767 the result
// is 345.98, cut to 345; with r 130 and n 640 it is 2.54, cut to 2. The products outgrow 16 bits.
// The test also needs the sequence to be at its start when it begins.
TEST_F(StarfieldTest, RandomBelowFollowsTheSequenceFromItsStart) {
    // Draws r: 346, 130, 10982, 1090, 11656, 7117, 17595, 6415, 22948, 31126.
    const Draw draws[] = {
        {32767, 345}, {640, 2},       {190, 63},  {15, 0}, {16384, 5828},
        {2, 0},       {32767, 17594}, {640, 125}, {0, 0},  {1, 0},
    };
    for (const Draw& draw : draws) EXPECT_EQ(randomBelow(draw.n), draw.result) << draw.n;
}

TEST_F(StarfieldTest, ResetStartsTheSequenceAgain) {
    std::vector<std::int16_t> first;
    for (int i = 0; i < 20; ++i) first.push_back(randomBelow(1000));
    resetRandom();
    std::vector<std::int16_t> again;
    for (int i = 0; i < 20; ++i) again.push_back(randomBelow(1000));
    EXPECT_EQ(first, again);
    // Pins the first run to the true start, 10 after truncation; comparing the two runs alone
    // would not say where the sequence restarts.
    EXPECT_EQ(first[0], 346 * 1000 / 32768);
}

TEST_F(StarfieldTest, RandomBelowZeroAndOneAreAlwaysZero) {
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(randomBelow(0), 0) << "draw " << i;
        ASSERT_EQ(randomBelow(1), 0) << "draw " << i;
    }
}

class StarfieldBound : public StarfieldTest, public ::testing::WithParamInterface<int> {};

// Over enough draws both ends of the range come up, and nothing outside it.
TEST_P(StarfieldBound, RandomBelowCoversZeroToNMinusOne) {
    const auto n = static_cast<std::int16_t>(GetParam());
    // Both trackers start outside the valid range, so they have to be replaced by real draws, and
    // one stray value would show up in the final comparison.
    std::int16_t lowest = n;
    std::int16_t highest = -1;
    for (int i = 0; i < 200000; ++i) {
        const std::int16_t value = randomBelow(n);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, n - 1);
}

INSTANTIATE_TEST_SUITE_P(Bounds, StarfieldBound, ::testing::Values(2, 15, 190, 240, 640, 32767));

// The first three draws are 346, 130 and 10982. They give x 346 * 640 / 32768 = 6, y 130 * 190 /
// 32768 = 0 and colour 10982 * 15 / 32768 + 1 = 6. The next three make star 1.
TEST_F(StarfieldTest, FirstStarsOfTheUpperFieldComeFromTheFirstDraws) {
    Starfield upper(0, 190);
    EXPECT_EQ(upper.x[0], 6);
    EXPECT_EQ(upper.y[0], 0);
    EXPECT_EQ(upper.colour[0], 6);
    EXPECT_EQ(upper.x[1], 21);
    EXPECT_EQ(upper.y[1], 67);
    EXPECT_EQ(upper.colour[1], 4);
}

TEST_F(StarfieldTest, EachStarTakesThreeDrawsInOrder) {
    Starfield upper(0, 190);
    // Has to be built after the upper field: both take from the one shared sequence, and the
    // replay below expects all the upper stars first.
    Starfield lower(220, 240);
    resetRandom();
    for (int i = 0; i < kStarCount; ++i) {
        // Every check here takes a draw of its own, so these lines must keep the order x, y,
        // colour.
        ASSERT_EQ(upper.x[i], randomBelow(640)) << i;
        ASSERT_EQ(upper.y[i], randomBelow(190)) << i;
        ASSERT_EQ(upper.colour[i], randomBelow(15) + 1) << i;
    }
    for (int i = 0; i < kStarCount; ++i) {
        ASSERT_EQ(lower.x[i], randomBelow(640)) << i;
        ASSERT_EQ(lower.y[i], 220 + randomBelow(240)) << i;
        ASSERT_EQ(lower.colour[i], randomBelow(15) + 1) << i;
    }
}

struct Band {
    const char* name;
    // A field covers rows baseY to baseY + rangeY - 1. With a range of 1 the random part is 0,
    // which puts all the stars on the base row.
    std::int16_t baseY;
    std::int16_t rangeY;
};

const Band kBands[] = {
    {"Upper", 0, 190},
    {"Lower", 220, 240},
    {"OneRow", 77, 1},
    {"WholeScreen", 0, 480},
};

class StarfieldBand : public StarfieldTest, public ::testing::WithParamInterface<Band> {};

TEST_P(StarfieldBand, StarsStayInTheirRowsAndOnTheScreen) {
    const Band& band = GetParam();
    Starfield field(band.baseY, band.rangeY);
    std::vector<std::int16_t> rows(field.y, field.y + kStarCount);
    for (int i = 0; i < kStarCount; ++i) {
        ASSERT_GE(field.y[i], band.baseY) << i;
        ASSERT_LT(field.y[i], band.baseY + band.rangeY) << i;
        ASSERT_GE(field.colour[i], 1) << i;
        ASSERT_LE(field.colour[i], 15) << i;
    }
    // The slowest star moves one column a step and needs 640 steps to cross the screen, so 700
    // steps take every star past the left edge at least once.
    for (int stepCount = 0; stepCount < 700; ++stepCount) {
        field.step();
        for (int i = 0; i < kStarCount; ++i) {
            ASSERT_GE(field.x[i], 0) << "star " << i << " step " << stepCount;
            ASSERT_LT(field.x[i], kScreenWidth) << "star " << i << " step " << stepCount;
            ASSERT_EQ(field.y[i], rows[i]) << "star " << i << " step " << stepCount;
        }
    }
    if (band.rangeY == 1) {
        EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [&](auto y) { return y == band.baseY; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, StarfieldBand, ::testing::ValuesIn(kBands), CaseName{});

struct Move {
    const char* name;
    std::int16_t x;
    std::int8_t speed;
    // This is x - speed, plus 640 when that is negative: 3 - 5 = -2 becomes 638, while 5 - 5 = 0
    // stays at the edge.
    std::int16_t movedX;
};

const Move kMoves[] = {
    {"Ahead", 100, 7, 93},
    {"ToTheLeftEdge", 5, 5, 0},
    {"WrapsPastTheLeftEdge", 3, 5, 638},
    {"FromTheLeftEdgeSlowest", 0, 1, 639},
    {"FromTheLeftEdgeFastest", 0, 15, 625},
    {"FromTheRightEdge", 639, 15, 624},
    {"WrapsToTheRightEdge", 14, 15, 639},
    {"OneAheadOfItsSpeed", 6, 5, 1},
};

class StarfieldMove : public StarfieldTest, public ::testing::WithParamInterface<Move> {};

TEST_P(StarfieldMove, AStepErasesTheStarAndDrawsItWhereItMoved) {
    const Move& move = GetParam();
    Starfield field(0, 1);
    spreadStars(field);
    // Placed after spreadStars, which would overwrite these values. The colour doubles as the
    // speed, and star 0 is alone on row 10, so nothing else changes that row.
    field.x[0] = move.x;
    field.y[0] = 10;
    field.colour[0] = move.speed;
    setfillstyle(SOLID_FILL, 7);
    bar(0, 10, 639, 10);

    field.step();

    EXPECT_EQ(field.x[0], move.movedX);
    EXPECT_EQ(field.y[0], 10);
    EXPECT_EQ(field.colour[0], move.speed) << "colour and speed never change";
    const Framebuffer& screen = screenBuffer();
    for (int x = 0; x < kScreenWidth; ++x) {
        const int expected = x == move.movedX ? move.speed : x == move.x ? 0 : 7;
        ASSERT_EQ(screen.at(x, 10), expected) << "column " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, StarfieldMove, ::testing::ValuesIn(kMoves), CaseName{});

// Stars are handled by index, each erased and redrawn before the next. Star 0 goes from 10 to 5,
// then star 1 blanks 5 on leaving it and is drawn at 2. Erasing all the stars before drawing any
// would leave column 5 lit. In the second step star 0 reaches 0.
TEST_F(StarfieldTest, ALaterStarsEraseBlanksWhatAnEarlierOneJustDrew) {
    Starfield field(0, 1);
    spreadStars(field);
    // Star 0 moves onto star 1's old place; star 1 is handled next and
    // erases it there. Star 0 stays invisible until its next step.
    field.x[0] = 10;
    field.y[0] = 5;
    field.colour[0] = 5;
    field.x[1] = 5;
    field.y[1] = 5;
    field.colour[1] = 3;
    field.step();
    EXPECT_EQ(screenBuffer().at(5, 5), 0);
    EXPECT_EQ(screenBuffer().at(2, 5), 3);
    EXPECT_EQ(screenBuffer().at(10, 5), 0);
    field.step();
    EXPECT_EQ(screenBuffer().at(0, 5), 5);
}

// The documented step, star after star, on a copy of the screen. False
// when a star is off the screen, which no step may leave it.
bool stepOnCopy(const Starfield& before, Framebuffer& screen) {
    for (int i = 0; i < kStarCount; ++i) {
        int x = before.x[i] - before.colour[i];
        // One wrap is enough, because a speed is at most 15 and the screen is 640 wide.
        if (x < 0) x += kScreenWidth;
        const int y = before.y[i];
        if (y < 0 || y >= kScreenHeight || before.x[i] < 0 || before.x[i] >= kScreenWidth ||
            x < 0 || x >= kScreenWidth) {
            return false;
        }
        screen.pixels[y][before.x[i]] = 0;
        screen.pixels[y][x] = static_cast<std::uint8_t>(before.colour[i]);
    }
    return true;
}

TEST_F(StarfieldTest, AStepWritesExactlyItsPixelsAndEatsWhatItPasses) {
    // Something drawn across the band before the stars move through it.
    setfillstyle(SOLID_FILL, 13);
    bar(0, 0, 639, 479);
    Starfield upper(0, 190);
    Starfield lower(220, 240);
    auto expected = std::make_unique<Framebuffer>();
    // The copy is taken after the fill, so it starts equal to the screen. From then on both get
    // the same steps in the same order, upper field first, and are compared whole after each pass.
    std::memcpy(expected->pixels, screenBuffer().pixels, sizeof expected->pixels);
    for (int pass = 0; pass < 5; ++pass) {
        ASSERT_TRUE(stepOnCopy(upper, *expected));
        upper.step();
        ASSERT_TRUE(stepOnCopy(lower, *expected));
        lower.step();
        ASSERT_EQ(std::memcmp(expected->pixels, screenBuffer().pixels, sizeof expected->pixels), 0)
            << "pass " << pass;
    }
    // The rows between the bands and below the lower one keep their drawing.
    for (int x = 0; x < kScreenWidth; ++x) {
        // The upper field ends at row 189 and the lower one covers 220 to 459, so 190 and 219 are
        // the edges of the gap and 460 is the first row below.
        for (int y : {190, 205, 219, 460, 479}) ASSERT_EQ(screenBuffer().at(x, y), 13);
    }
}

// The stars first show after a step, and by then each has already moved by its speed.
TEST_F(StarfieldTest, ConstructionDrawsNothing) {
    Starfield upper(0, 190);
    const Framebuffer& screen = screenBuffer();
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(screen.at(x, y), 0);
    }
    EXPECT_EQ(upper.x[0], 6);
}

}  // namespace
