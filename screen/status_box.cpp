/*
 * Shows a status text by wiping its band, drawing a frame as wide as the text and writing the text
 * inside, then records the cut text in the transcript.
 */
#include "screen/status_box.h"

#include <cstring>

#include "screen/graphics.h"
#include "screen/text_cut.h"
#include "screen/transcript.h"

void showStatus(char* text, int x, int y) {
    cutAtHash(text);
    const int count = static_cast<int>(std::strlen(text));
    const int glyphWidth = textwidth("a");
    const int glyphHeight = textheight("a");

    setcolor(0);
    // With 8-pixel letters this wipes y - 3 to y + 13, the row where the outer frame's bottom edge
    // lies.
    for (int row = y - 3; row <= y + glyphHeight + 5; ++row) line(0, row, 640, row);

    for (int k = 1; k <= 2; ++k) {
        const int left = x - k;
        const int top = y - k;
        const int right = x + k + glyphWidth * count;
        const int bottom = y + k + glyphHeight + 3;
        moveto(left, top);
        setcolor(15);
        lineto(right, top);
        setcolor(7);
        lineto(right, bottom);
        setcolor(1);
        lineto(left, bottom);
        setcolor(9);
        lineto(left, top);
    }

    moveto(x + 1, y + 2);
    setcolor(14);
    outtext(text);
    transcriptStatus(x, y, text);
}

void showStatusText(const char* text, int x, int y) {
    char copy[256];
    std::strncpy(copy, text, sizeof copy - 1);
    // strncpy writes no terminator when the text has 255 bytes or more.
    copy[sizeof copy - 1] = '\0';
    showStatus(copy, x, y);
}
