/*
 * Draws status boxes on the fake machine's screen and reads single pixels back to pin down their
 * geometry. A box is text inside two bevelled frames whose width follows the number of characters,
 * on a band of rows cleared to the right edge of the screen. Some tests draw a second box to see
 * what becomes of the first.
 */
#include "screen/status_box.h"

#include <gtest/gtest.h>

#include <cstring>

#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "tests/support/drawing_test.h"

namespace {

class StatusBox : public DrawingTest {};

TEST_F(StatusBox, FramesAreBevelledWithTheirCornerColours) {
    char text[] = "ABC";  // n = 3: right edges at x + 1 + 24 and x + 2 + 24
    showStatus(text, 10, 300);
    // inner frame (9, 299) .. (35, 312)
    EXPECT_EQ(pixel(20, 299), 15) << "top edge white";
    EXPECT_EQ(pixel(35, 305), 7) << "right edge light grey";
    EXPECT_EQ(pixel(20, 312), 1) << "bottom edge blue";
    EXPECT_EQ(pixel(9, 305), 9) << "left edge light blue";
    // Two edges meet at each corner. The right edge keeps the top-right one, the bottom edge the
    // bottom-right, and the left edge both of its own, so the order in which edges overwrite one
    // another matters.
    EXPECT_EQ(pixel(35, 299), 7) << "top-right corner";
    EXPECT_EQ(pixel(35, 312), 1) << "bottom-right corner";
    EXPECT_EQ(pixel(9, 312), 9) << "bottom-left corner";
    EXPECT_EQ(pixel(9, 299), 9) << "top-left corner";
    // outer frame (8, 298) .. (36, 313)
    EXPECT_EQ(pixel(20, 298), 15);
    EXPECT_EQ(pixel(36, 305), 7);
    EXPECT_EQ(pixel(20, 313), 1);
    EXPECT_EQ(pixel(8, 305), 9);
    // the gap between text and inner frame stays black
    EXPECT_EQ(pixel(10, 305), 0);
    for (int x = 11; x <= 34; ++x) {
        EXPECT_EQ(pixel(x, 300), 0);
        EXPECT_EQ(pixel(x, 301), 0);
        EXPECT_EQ(pixel(x, 310), 0);
        EXPECT_EQ(pixel(x, 311), 0);
    }
}

TEST_F(StatusBox, TextIsYellowFromOnePixelRightAndTwoBelowTheAnchor) {
    // 0xDB is the solid block of the PC character set, so the whole 8 by 8 cell is lit, from (51,
    // 302) to (58, 309).
    char text[] = "\xDB";
    showStatus(text, 50, 300);
    EXPECT_EQ(pixel(51, 302), 14);
    EXPECT_EQ(pixel(58, 309), 14);
    EXPECT_EQ(pixel(50, 302), 0);
    EXPECT_EQ(pixel(51, 310), 0);
}

TEST_F(StatusBox, TheBandIsWipedAcrossTheWholeScreen) {
    setfillstyle(SOLID_FILL, 5);
    // Colour 5 reaches beyond rows 297 to 313 on both sides, so that the limits of the wipe show.
    bar(0, 290, 639, 320);
    char text[] = "x";
    showStatus(text, 10, 300);
    for (int y = 297; y <= 313; ++y) {
        EXPECT_EQ(pixel(639, y), 0) << "row " << y;
        EXPECT_EQ(pixel(400, y), 0) << "row " << y;
    }
    EXPECT_EQ(pixel(400, 296), 5) << "one row above the band is kept";
    EXPECT_EQ(pixel(400, 314), 5) << "one row below the band is kept";
}

TEST_F(StatusBox, AShorterTextLeavesNothingOfALongerOne) {
    char longer[] = "A LONG STATUS TEXT";
    showStatus(longer, 10, 300);
    char shorter[] = "";
    showStatus(shorter, 10, 300);
    // With no characters the right edges fall at x = 11 and 12, so black starts at 13. The 18
    // characters before had put them at 155 and 156.
    for (int x = 13; x < 640; ++x) {
        for (int y = 297; y <= 313; ++y) ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
    }
    // an empty text still has both frames, 3 and 5 pixels wide
    EXPECT_EQ(pixel(11, 299), 7);
    EXPECT_EQ(pixel(12, 298), 7);
}

TEST_F(StatusBox, ABoxAtAnotherHeightStays) {
    char first[] = "FIRST";
    showStatus(first, 10, 300);
    char second[] = "SECOND";
    showStatus(second, 10, 350);
    EXPECT_EQ(pixel(20, 299), 15);
    EXPECT_EQ(pixel(20, 349), 15);
}

TEST_F(StatusBox, TextIsCutAtItsFirstHashInTheCallersString) {
    // The array must be writable, because showStatus ends the string at the hash in place.
    char text[] = "ABC#DEF#";
    showStatus(text, 10, 300);
    EXPECT_STREQ(text, "ABC");
    EXPECT_EQ(pixel(35, 305), 7) << "frame sized for three characters";
    EXPECT_TRUE(machine.transcript.has("status 10 300 ABC"));
}

TEST_F(StatusBox, TranscriptShowsPortugueseTextAsUtf8) {
    showStatusText("O outro jogador j\xA0 era...voc\x88 ganhou", 10, 300);
    EXPECT_TRUE(machine.transcript.has("status 10 300 O outro jogador já era...você ganhou"));
}

}  // namespace
