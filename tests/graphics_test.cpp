/*
 * Draws with the graphics calls on a fake machine, then reads single pixels, present counts and
 * change marks back to check the result. The first tests look at the picture itself: which pixels
 * a shape touches, where clipping cuts it, and how the current position moves. The parameterized
 * tests then compare the frame before and after one drawing with the marks the framebuffer kept
 * for it. These tests need a surface that reads marks, chosen before the base setup, and a present
 * just before the drawing, so that only its own marks remain.
 */
#include "screen/graphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "screen/font.h"
#include "screen/framebuffer.h"
#include "tests/support/drawing_test.h"
#include "tests/support/test_cases.h"

namespace {

class Graphics : public DrawingTest {};

TEST_F(Graphics, InitgraphStartsBlackAndShowsTheWindow) {
    EXPECT_EQ(machine.video.begins, 1);
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(pixel(639, 479), 0);
}

TEST_F(Graphics, LineIncludesBothEndsAndClipsAtTheScreenEdge) {
    setcolor(5);
    // Column 640 is one past the last, 639, so the line must be cut there and not dropped whole.
    line(630, 10, 640, 10);
    EXPECT_EQ(pixel(630, 10), 5);
    EXPECT_EQ(pixel(639, 10), 5);
    EXPECT_EQ(pixel(629, 10), 0);
    line(3, 470, 3, 490);  // runs off the bottom
    EXPECT_EQ(pixel(3, 479), 5);
    line(-5, -5, 2, 2);  // a diagonal entering from outside
    EXPECT_EQ(pixel(0, 0), 5);
    EXPECT_EQ(pixel(2, 2), 5);
    EXPECT_EQ(pixel(3, 3), 0);
}

TEST_F(Graphics, LinetoMovesTheCurrentPosition) {
    setcolor(2);
    moveto(10, 10);
    lineto(20, 10);
    // Starts where the first lineto ended. Had the position stayed at (10, 10), this line would
    // slant and miss (20, 13).
    lineto(20, 15);
    EXPECT_EQ(pixel(15, 10), 2);
    EXPECT_EQ(pixel(20, 13), 2);
    EXPECT_EQ(pixel(21, 15), 0);
}

TEST_F(Graphics, RectangleLeavesItsInsideAlone) {
    setfillstyle(SOLID_FILL, 6);
    bar(0, 0, 20, 20);
    setcolor(12);
    rectangle(5, 5, 15, 15);
    EXPECT_EQ(pixel(5, 5), 12);
    EXPECT_EQ(pixel(15, 10), 12);
    EXPECT_EQ(pixel(10, 15), 12);
    EXPECT_EQ(pixel(10, 10), 6);
}

TEST_F(Graphics, Bar3dFillsAndOutlinesWhateverTheVerticalOrderOfItsCorners) {
    setfillstyle(SOLID_FILL, 1);
    setcolor(9);
    // The first corner lies below the second, 125 against 100, and the depth of 0 adds no side
    // face, so (126, 126) stays black.
    bar3d(100, 125, 125, 100, 0, 1);
    EXPECT_EQ(pixel(100, 100), 9);
    EXPECT_EQ(pixel(125, 125), 9);
    EXPECT_EQ(pixel(101, 101), 1);
    EXPECT_EQ(pixel(124, 124), 1);
    EXPECT_EQ(pixel(126, 126), 0);
}

TEST_F(Graphics, OuttextDrawsOnlyGlyphPixelsAndAdvancesEightPerCharacter) {
    setfillstyle(SOLID_FILL, 8);
    bar(0, 0, 40, 20);
    setcolor(14);
    moveto(4, 4);
    // The block covers columns 4 to 11 and the blank 12 to 19, so the next outtext begins at 20.
    outtext("\xDB ");  // full block, then a blank
    EXPECT_EQ(pixel(4, 4), 14);
    EXPECT_EQ(pixel(11, 11), 14);
    EXPECT_EQ(pixel(12, 4), 8) << "a blank leaves the background";
    outtext("\xDB");
    EXPECT_EQ(pixel(20, 4), 14) << "the position moved by 16 after two characters";
    EXPECT_EQ(textwidth("abc"), 24);
    EXPECT_EQ(textheight("abc"), 8);
}

TEST_F(Graphics, DrawingOffScreenChangesNothing) {
    putpixel(-1, 0, 15);
    putpixel(640, 0, 15);
    putpixel(0, 480, 15);
    // Looks at the whole screen, because a column of -1 or 640 taken unchecked could land in a
    // neighbouring row.
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(pixel(x, y), 0);
    }
}

TEST_F(Graphics, PresentsOnlyAChangedPicture) {
    // Counted from here, since the setup may have presented already.
    int before = machine.video.presents;
    presentScreen();
    EXPECT_EQ(machine.video.presents, before);
    putpixel(1, 1, 3);
    presentScreen();
    presentScreen();
    EXPECT_EQ(machine.video.presents, before + 1);
}

TEST_F(Graphics, CleardeviceBlanksTheWholeScreen) {
    setfillstyle(SOLID_FILL, 7);
    // Fills the screen first: it starts black, so clearing it untouched would prove nothing.
    bar(0, 0, 639, 479);
    cleardevice();
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(pixel(639, 479), 0);
    EXPECT_EQ(pixel(320, 240), 0);
}

struct Box {
    int left;
    int top;
    int right;  // inclusive, as the drawing takes them
    int bottom;
};

struct MarkCase {
    const char* name;
    std::function<void()> draw;
    // Where the drawing went: no mark may reach outside (but for the rest
    // of a run of kCellWidth pixels, which is marked as one).
    std::vector<Box> drawn;
};

// DrawingTest is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ChangeMarks : public DrawingTest, public ::testing::WithParamInterface<MarkCase> {
  protected:
    void SetUp() override {
        machine.video.readsMarks = true;
        DrawingTest::SetUp();
        // Something to draw over: a bar across two pieces, and a pixel.
        setfillstyle(SOLID_FILL, 6);
        bar(40, 100, 170, 140);
        putpixel(300, 300, 9);
        presentScreen();
    }
};

TEST_P(ChangeMarks, HoldEveryChangedPixelAndNothingBeyondTheDrawing) {
    const Framebuffer& frame = screenBuffer();
    // The reference above follows the live screen, so the old picture has to be copied before
    // drawing.
    auto before = std::make_unique<Framebuffer>(frame);
    // Row 100 is the top row of the bar from SetUp, so it would still carry marks if the present
    // had not cleared them.
    ASSERT_EQ(frame.changes[100], RowMarks{}) << "a present clears the marks";
    GetParam().draw();
    // Widens x to its whole run but takes y exactly: a mark may spill sideways within a run, never
    // into another row.
    const auto drawnOn = [](int x, int y) {
        const int cellLeft = x / kCellWidth * kCellWidth;
        const int cellRight = cellLeft + kCellWidth - 1;
        for (const Box& box : GetParam().drawn) {
            if (box.left <= cellRight && box.right >= cellLeft && y >= box.top && y <= box.bottom) {
                return true;
            }
        }
        return false;
    };
    // The two checks differ in strength: a changed pixel must be marked, while a marked pixel need
    // only lie in a drawn run and may have kept its colour.
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (frame.at(x, y) != before->at(x, y)) {
                ASSERT_TRUE(frame.markedChanged(x, y)) << "changed pixel " << x << ", " << y;
            }
            if (frame.markedChanged(x, y)) {
                ASSERT_TRUE(drawnOn(x, y)) << "marked pixel " << x << ", " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, ChangeMarks,
    ::testing::Values(MarkCase{"APixel", [] { putpixel(5, 7, 3); }, {{5, 7, 5, 7}}},
                      MarkCase{
                          "TheLastPixel", [] { putpixel(639, 479, 1); }, {{639, 479, 639, 479}}},
                      MarkCase{"APixelMovedAlongARow",
                               [] {
                                   // Blanks the pixel that SetUp left, so both the old and the new
                                   // place must be marked.
                                   putpixel(300, 300, 0);
                                   putpixel(290, 300, 9);
                               },
                               {{290, 300, 290, 300}, {300, 300, 300, 300}}},
                      MarkCase{"ABarAcrossPieces",
                               [] {
                                   setfillstyle(SOLID_FILL, 2);
                                   bar(10, 10, 200, 12);
                               },
                               {{10, 10, 200, 12}}},
                      MarkCase{"ABarOverItsOwnColour",
                               [] {
                                   // Same colour as the bar from SetUp: columns 40 to 150 of rows
                                   // 100 to 140 do not change, and marks there are allowed but not
                                   // required.
                                   setfillstyle(SOLID_FILL, 6);
                                   bar(20, 90, 150, 150);
                               },
                               {{20, 90, 150, 150}}},
                      MarkCase{"ABarOffTheEdge",
                               [] {
                                   setfillstyle(SOLID_FILL, 3);
                                   bar(600, 470, 700, 500);
                               },
                               {{600, 470, 639, 479}}},
                      MarkCase{"AVerticalLine",
                               [] {
                                   setcolor(4);
                                   line(100, 20, 100, 300);
                               },
                               {{100, 20, 100, 300}}},
                      MarkCase{"ADiagonalLine",
                               [] {
                                   setcolor(4);
                                   // The box is the whole screen, so only the check for missing
                                   // marks can fail here.
                                   line(0, 0, 639, 479);
                               },
                               {{0, 0, 639, 479}}},
                      MarkCase{"TextOverTheBar",
                               [] {
                                   setcolor(15);
                                   // Five characters of 8 pixels cover columns 44 to 83.
                                   moveto(44, 104);
                                   outtext("salvo");
                               },
                               {{44, 104, 44 + 5 * 8 - 1, 111}}},
                      MarkCase{"TextOffTheRightEdge",
                               [] {
                                   setcolor(15);
                                   // The text would reach column 659; the third character, begun
                                   // at 636, is cut after 639.
                                   moveto(620, 0);
                                   outtext("salvo");
                               },
                               {{620, 0, 639, 7}}},
                      MarkCase{"ARectangle",
                               [] {
                                   // One box per side, so marking the inside fails. The colour
                                   // matches the bar from SetUp, which the top and left sides
                                   // partly cross without changing it.
                                   setcolor(6);
                                   rectangle(100, 120, 300, 200);
                               },
                               {{100, 120, 300, 120},
                                {100, 200, 300, 200},
                                {100, 120, 100, 200},
                                {300, 120, 300, 200}}},
                      // A whole new screen is marked whole.
                      MarkCase{"Cleardevice", [] { cleardevice(); }, {{0, 0, 639, 479}}}),
    CaseName{});

// Marks for a surface that does not read them would cost the drawing for
// nothing: they go on saying that everything changed.
TEST_F(Graphics, KeepsNoMarksForASurfaceThatDoesNotReadThem) {
    putpixel(5, 5, 3);
    presentScreen();
    // Drawn after a present, when a surface that reads marks would have had them cleared.
    putpixel(6, 5, 3);
    EXPECT_TRUE(screenBuffer().changes == everythingChanged());
}

}  // namespace
