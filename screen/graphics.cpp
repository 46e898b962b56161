#include "screen/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "screen/font.h"
#include "screen/framebuffer.h"
#include "screen/surfaces.h"

namespace {

struct DrawingState {
    int colour = 15;
    int fillColour = 15;
    int currentX = 0;
    int currentY = 0;
    bool active = false;
    std::uint32_t presentedGeneration = 0;
};

DrawingState state;

// Whatever is drawn is marked changed, even where it leaves the colour as
// it was: the game draws a cell's fill and then its outline over it, so a
// look at the old colours would find nearly all of it changed anyway, and
// the look would cost more than the marks save.
void plot(Framebuffer& frame, int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
    frame.pixels[y][x] = static_cast<std::uint8_t>(colour & 0x0F);
    frame.markChanged(x, y);
}

// Pixels written without a mark of their own, for a drawing that marks
// their whole box at once.
void plotUnmarked(Framebuffer& frame, int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
    frame.pixels[y][x] = static_cast<std::uint8_t>(colour & 0x0F);
}

void markBox(Framebuffer& frame, int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    right = std::min(right, kScreenWidth - 1);
    if (left > right) return;
    for (int y = std::max(top, 0); y <= std::min(bottom, kScreenHeight - 1); ++y) {
        frame.markChanged(left, right, y);
    }
}

void horizontalSpan(Framebuffer& frame, int x1, int x2, int y, int colour) {
    if (y < 0 || y >= kScreenHeight) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max(x1, 0);
    x2 = std::min(x2, kScreenWidth - 1);
    if (x1 > x2) return;
    std::memset(&frame.pixels[y][x1], colour & 0x0F, static_cast<std::size_t>(x2 - x1 + 1));
    frame.markChanged(x1, x2, y);
}

void clearAll(Framebuffer& frame) {
    std::memset(frame.pixels, 0, sizeof frame.pixels);
    frame.markAllChanged();
}

void changed(Framebuffer& frame) {
    ++frame.generation;
}

}  // namespace

Framebuffer& screenBuffer() {
    static Framebuffer frame;
    return frame;
}

void initgraph(int* driver, int* mode, const char* driverPath) {
    (void)driver;
    (void)mode;
    (void)driverPath;
    resetGraphicsState();
    Framebuffer& frame = screenBuffer();
    frame.keepsChangeMarks = surfaces().video && surfaces().video->readsChangeMarks();
    clearAll(frame);
    changed(frame);
    state.active = true;
    if (surfaces().video) surfaces().video->begin();
    presentScreen();
}

void closegraph() {
    if (!state.active) return;
    state.active = false;
    if (surfaces().video) surfaces().video->end(screenBuffer());
}

bool graphicsActive() {
    return state.active;
}

void cleardevice() {
    Framebuffer& frame = screenBuffer();
    clearAll(frame);
    state.currentX = 0;
    state.currentY = 0;
    changed(frame);
}

void setcolor(int colour) {
    state.colour = colour & 0x0F;
}

void setfillstyle(int pattern, int colour) {
    (void)pattern;  // only the solid pattern is ever used
    state.fillColour = colour & 0x0F;
}

void moveto(int x, int y) {
    state.currentX = x;
    state.currentY = y;
}

void line(int x1, int y1, int x2, int y2) {
    Framebuffer& frame = screenBuffer();
    if (y1 == y2) {
        horizontalSpan(frame, x1, x2, y1, state.colour);
    } else {
        // Bresenham, both end points included.
        int dx = std::abs(x2 - x1);
        int dy = -std::abs(y2 - y1);
        int stepX = x1 < x2 ? 1 : -1;
        int stepY = y1 < y2 ? 1 : -1;
        int error = dx + dy;
        int x = x1;
        int y = y1;
        for (;;) {
            plot(frame, x, y, state.colour);
            if (x == x2 && y == y2) break;
            int doubled = 2 * error;
            if (doubled >= dy) {
                error += dy;
                x += stepX;
            }
            if (doubled <= dx) {
                error += dx;
                y += stepY;
            }
        }
    }
    changed(frame);
}

void lineto(int x, int y) {
    line(state.currentX, state.currentY, x, y);
    moveto(x, y);
}

void rectangle(int left, int top, int right, int bottom) {
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(left, bottom, right, bottom);
    line(left, top, left, bottom);
}

void bar(int left, int top, int right, int bottom) {
    if (top > bottom) std::swap(top, bottom);
    Framebuffer& frame = screenBuffer();
    for (int y = top; y <= bottom; ++y) horizontalSpan(frame, left, right, y, state.fillColour);
    changed(frame);
}

void bar3d(int left, int top, int right, int bottom, int depth, int topFlag) {
    (void)depth;  // always 0: a flat bar with its outline
    (void)topFlag;
    if (top > bottom) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
    bar(left, top, right, bottom);
    rectangle(left, top, right, bottom);
}

void putpixel(int x, int y, int colour) {
    Framebuffer& frame = screenBuffer();
    plot(frame, x, y, colour);
    changed(frame);
}

// A line of text is marked once, as its box, rather than pixel by pixel.
void outtext(const char* text) {
    Framebuffer& frame = screenBuffer();
    const int left = state.currentX;
    for (const char* p = text; *p != '\0'; ++p) {
        const std::uint8_t* rows = glyphRows(static_cast<std::uint8_t>(*p));
        for (int row = 0; row < kGlyphSize; ++row) {
            for (int column = 0; column < kGlyphSize; ++column) {
                if (rows[row] & (0x80 >> column)) {
                    plotUnmarked(frame, state.currentX + column, state.currentY + row,
                                 state.colour);
                }
            }
        }
        state.currentX += kGlyphSize;
    }
    markBox(frame, left, state.currentY, state.currentX - 1, state.currentY + kGlyphSize - 1);
    changed(frame);
}

int textwidth(const char* text) {
    return kGlyphSize * static_cast<int>(std::strlen(text));
}

int textheight(const char* text) {
    (void)text;
    return kGlyphSize;
}

void presentScreen() {
    Framebuffer& frame = screenBuffer();
    if (!state.active || frame.generation == state.presentedGeneration) return;
    state.presentedGeneration = frame.generation;
    if (surfaces().video) surfaces().video->present(frame);
    // The surface has seen every change so far; the next present needs only
    // what changes from here on.
    frame.clearChangeMarks();
}

void resetGraphics() {
    state = DrawingState{};
    clearAll(screenBuffer());
}

void resetGraphicsState() {
    bool active = state.active;
    state = DrawingState{};
    state.active = active;
}
