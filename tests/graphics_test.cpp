#include "screen/graphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "screen/font.h"
#include "screen/framebuffer.h"
#include "testing/drawing_test.h"
#include "testing/test_cases.h"

namespace {

class Graphics : public DrawingTest {};

TEST_F(Graphics, InitgraphStartsBlackAndShowsTheWindow) {
    EXPECT_EQ(machine.video.begins, 1);
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(pixel(639, 479), 0);
}

TEST_F(Graphics, LineIncludesBothEndsAndClipsAtTheScreenEdge) {
    setcolor(5);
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
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(pixel(x, y), 0);
    }
}

TEST_F(Graphics, PresentsOnlyAChangedPicture) {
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
    bar(0, 0, 639, 479);
    cleardevice();
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(pixel(639, 479), 0);
    EXPECT_EQ(pixel(320, 240), 0);
}

// Whether pixel x of row y lies in the run marked changed in its piece.
bool markedChanged(const Framebuffer& frame, int x, int y) {
    const RowChanges& row = frame.changes[y];
    const int piece = x / kPieceWidth;
    const int within = x % kPieceWidth;
    return (row.pieces & (1u << piece)) != 0 && within >= row.first[piece] &&
           within <= row.last[piece];
}

struct MarkCase {
    const char* name;
    std::function<void()> draw;
    // Each marked run begins and ends at a pixel that changed: nothing
    // drawn over in its own colour is marked.
    bool tight;
};

class ChangeMarks : public DrawingTest, public ::testing::WithParamInterface<MarkCase> {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // Something to draw over: a bar across two pieces, and a pixel.
        setfillstyle(SOLID_FILL, 6);
        bar(40, 100, 170, 140);
        putpixel(300, 300, 9);
        presentScreen();
    }
};

TEST_P(ChangeMarks, HoldEveryChangedPixelAndOnlyThose) {
    const Framebuffer& frame = screenBuffer();
    auto before = std::make_unique<Framebuffer>(frame);
    ASSERT_EQ(frame.changes[100].pieces, 0) << "a present clears the marks";
    GetParam().draw();
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (frame.at(x, y) != before->at(x, y)) {
                ASSERT_TRUE(markedChanged(frame, x, y)) << "pixel " << x << ", " << y;
            }
        }
        if (!GetParam().tight) continue;
        const RowChanges& row = frame.changes[y];
        for (int piece = 0; piece < kPiecesInARow; ++piece) {
            if ((row.pieces & (1u << piece)) == 0) continue;
            const int first = piece * kPieceWidth + row.first[piece];
            const int last = piece * kPieceWidth + row.last[piece];
            EXPECT_NE(frame.at(first, y), before->at(first, y)) << "row " << y;
            EXPECT_NE(frame.at(last, y), before->at(last, y)) << "row " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drawings, ChangeMarks,
                         ::testing::Values(MarkCase{"APixel", [] { putpixel(5, 7, 3); }, true},
                                           MarkCase{"TheLastPixel", [] { putpixel(639, 479, 1); },
                                                    true},
                                           MarkCase{"APixelMovedAlongARow",
                                                    [] {
                                                        putpixel(300, 300, 0);
                                                        putpixel(290, 300, 9);
                                                    },
                                                    true},
                                           MarkCase{"ABarAcrossPieces",
                                                    [] {
                                                        setfillstyle(SOLID_FILL, 2);
                                                        bar(10, 10, 200, 12);
                                                    },
                                                    true},
                                           // Only the part outside the old bar takes a new colour.
                                           MarkCase{"ABarPartlyOverItsOwnColour",
                                                    [] {
                                                        setfillstyle(SOLID_FILL, 6);
                                                        bar(20, 90, 150, 150);
                                                    },
                                                    true},
                                           MarkCase{"TheSameBarAgain",
                                                    [] {
                                                        setfillstyle(SOLID_FILL, 6);
                                                        bar(40, 100, 170, 140);
                                                    },
                                                    true},
                                           MarkCase{"ADiagonalLine",
                                                    [] {
                                                        setcolor(4);
                                                        line(0, 0, 639, 479);
                                                    },
                                                    true},
                                           MarkCase{"TextOverTheBar",
                                                    [] {
                                                        setcolor(15);
                                                        moveto(44, 104);
                                                        outtext("salvo");
                                                    },
                                                    true},
                                           MarkCase{"ARectangleAcrossTheBarsEdge",
                                                    [] {
                                                        setcolor(6);
                                                        rectangle(100, 120, 300, 200);
                                                    },
                                                    true},
                                           // A whole new screen is marked whole.
                                           MarkCase{"Cleardevice", [] { cleardevice(); }, false}),
                         CaseName{});

TEST_F(Graphics, DrawingWhatIsThereAlreadyMarksNothing) {
    const auto draw = [] {
        setfillstyle(SOLID_FILL, 5);
        bar(10, 10, 100, 50);
        setcolor(12);
        rectangle(200, 10, 300, 50);
        moveto(10, 100);
        outtext("salvo");
        line(400, 10, 420, 60);
    };
    draw();
    presentScreen();
    draw();
    for (int y = 0; y < kScreenHeight; ++y) ASSERT_EQ(screenBuffer().changes[y].pieces, 0) << y;
}

}  // namespace
