/*
 * Takes each star's place and speed from one shared random sequence, so the order in which callers
 * draw numbers decides what each of them gets.
 */
#include "screen/starfield.h"

#include "screen/framebuffer.h"
#include "screen/graphics.h"

namespace {

std::uint32_t randomState = 1;

std::int32_t nextDraw() {
    randomState = randomState * 22695477u + 1u;
    return static_cast<std::int32_t>((randomState >> 16) & 0x7FFF);
}

}  // namespace

std::int16_t randomBelow(std::int16_t n) {
    std::int32_t draw = nextDraw();
    // Scales the 15-bit draw to the range: for n = 640, 16384 gives 320 and 32767 gives 639, never
    // n itself.
    return static_cast<std::int16_t>(draw * n / 32768);
}

void resetRandom() {
    randomState = 1;
}

Starfield::Starfield(std::int16_t baseY, std::int16_t rangeY) {
    for (int i = 0; i < kStarCount; ++i) {
        x[i] = randomBelow(kScreenWidth);
        y[i] = static_cast<std::int16_t>(baseY + randomBelow(rangeY));
        // Never 0, which would be a black star standing still.
        colour[i] = static_cast<std::int8_t>(randomBelow(15) + 1);
    }
}

void Starfield::step() {
    for (int i = 0; i < kStarCount; ++i) {
        putpixel(x[i], y[i], 0);
        int moved = x[i] - colour[i];
        // A star of colour 5 at x = 3 reaches -2 and re-enters at 638 on a 640-wide screen.
        if (moved < 0) moved += kScreenWidth;
        x[i] = static_cast<std::int16_t>(moved);
        putpixel(x[i], y[i], colour[i]);
    }
}
