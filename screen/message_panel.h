#pragma once
// The last 14 messages, oldest on top, each in its own colour.

#include <cstdint>

inline constexpr int kLogLines = 14;
inline constexpr int kLogTextBytes = 64;  // 63 bytes and the terminator

struct LogLine {
    std::int8_t colour;
    char text[kLogTextBytes];
};

extern LogLine MessageLog[kLogLines];

void clearMessageLog();
// Every entry, colours too, back to program start (for tests).
void resetMessageLog();
// Appends "prefix text" at the bottom. The text is cut in place at its first
// '#'; an entry longer than a line keeps its first 63 bytes.
void logMessage(const char* prefix, char* text, int colour);
void drawMessagePanel();
