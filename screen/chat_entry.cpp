/*
 * Edits a line in place, redrawing it around each key wait until Enter.
 */
#include "screen/chat_entry.h"

#include <cstring>

#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/keys.h"
#include "screen/message_panel.h"

namespace {

constexpr char kBlock[] = "\xDB";

void drawLine(int x, int y, const char* text, int textColour, int blockColour) {
    setcolor(textColour);
    moveto(x, y);
    outtext(text);
    setcolor(blockColour);
    outtext(kBlock);
}

}  // namespace

void editLine(int x, int y, char* buffer, const char* refused) {
    std::size_t end = std::strlen(buffer);
    // 1 is neither printable nor a backspace, so the first pass only draws.
    int key = 1;
    for (;;) {
        if (key >= 32 && key <= 127 && std::strchr(refused, key) == nullptr) {
            if (end < static_cast<std::size_t>(kChatMaxChars)) {
                buffer[end++] = static_cast<char>(key);
                buffer[end] = '\0';
            }
        } else if (key == kBackspace && end > 0) {
            buffer[--end] = '\0';
        }
        drawLine(x, y, buffer, 10, 4);
        awaitKey();
        // Glyphs paint only their set pixels, so the old text and block are redrawn in colour 8
        // before the next pass; after Enter the line stays in that colour.
        drawLine(x, y, buffer, 8, 8);
        key = getch();
        if (key == kEnter) return;
    }
}
