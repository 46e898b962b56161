/*
 * Keeps the messages in screen order in one array; logging changes the array and the transcript,
 * and the picture follows only when drawMessagePanel repaints the whole panel.
 */
#include "screen/message_panel.h"

#include <cstring>

#include "screen/graphics.h"
#include "screen/text_cut.h"
#include "screen/transcript.h"

LogLine MessageLog[kLogLines];

void clearMessageLog() {
    for (LogLine& entry : MessageLog) entry.text[0] = '\0';
}

void resetMessageLog() {
    for (LogLine& entry : MessageLog) entry = LogLine{};
}

void logMessage(const char* prefix, char* text, int colour) {
    // Entries 1 to 13 move over 0 to 12, dropping the oldest; the ranges overlap, which memmove
    // allows.
    std::memmove(&MessageLog[0], &MessageLog[1], sizeof(LogLine) * (kLogLines - 1));
    cutAtHash(text);

    LogLine& newest = MessageLog[kLogLines - 1];
    newest.colour = static_cast<std::int8_t>(colour & 0xFF);
    std::size_t length = 0;
    auto append = [&](const char* part) {
        // Stopping at 63 bytes, prefix and space included, leaves room for the terminator.
        for (; *part && length < kLogTextBytes - 1; ++part) newest.text[length++] = *part;
    };
    append(prefix);
    append(" ");
    append(text);
    newest.text[length] = '\0';
    transcriptLog(newest.colour, newest.text);
}

void drawMessagePanel() {
    setcolor(12);
    rectangle(50, 320, 638, 478);
    setcolor(4);
    rectangle(51, 321, 639, 479);
    setfillstyle(SOLID_FILL, 8);
    bar(52, 322, 637, 477);
    // With 8-pixel letters the pitch is 11, so the last line starts at 466 and fits above the
    // bar's end at 477.
    const int pitch = textheight("a") + 3;
    for (int i = 0; i < kLogLines; ++i) {
        moveto(53, 323 + i * pitch);
        setcolor(MessageLog[i].colour);
        outtext(MessageLog[i].text);
    }
}
