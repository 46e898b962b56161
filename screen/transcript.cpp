/*
 * Turns what the game shows, logs, sounds and ends with into single lines of text for the
 * transcript surface. An event is built in a LineBuilder on the stack, a word for its kind and
 * then its fields parted by spaces, and handed over whole; transcriptLine instead passes on a line
 * made elsewhere. Game text comes last in its line, so spaces inside it cannot be taken for the
 * start of another field. With no transcript surface set, nothing is built or written.
 */
#include "screen/transcript.h"

#include <cstdio>
#include <cstring>

#include "screen/screen_charset.h"
#include "screen/surfaces.h"

namespace {

constexpr std::size_t kLineCapacity = 2048;

struct LineBuilder {
    char bytes[kLineCapacity];
    std::size_t length = 0;

    void put(char c) {
        // Bytes beyond the capacity are dropped: an overlong line arrives cut at 2048 bytes. No
        // terminator is kept, as send() passes the length.
        if (length < kLineCapacity) bytes[length++] = c;
    }
    void putRaw(const char* text) {
        for (; *text; ++text) put(*text);
    }
    void putNumber(long value) {
        // The longest 64-bit value takes 20 characters with its sign, so 24 leave room for the
        // terminator.
        char digits[24];
        std::snprintf(digits, sizeof digits, "%ld", value);
        putRaw(digits);
    }
    // A game text: the screen's characters to UTF-8, the control bytes
    // that draw no letter escaped.
    void putText(const char* text) {
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
            unsigned char byte = *p;
            // A backslash is doubled so that an escape can be told from the same characters in a
            // text: byte 127 gives \x7F, while a typed \x7F gives \\x7F.
            if (byte == '\\') {
                putRaw("\\\\");
            } else if ((byte < 32 && codePointOfScreenByte(byte) < 32) || byte == 127) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                putRaw(escaped);
            } else {
                char utf8[3];
                const int count = utf8OfScreenByte(byte, utf8);
                for (int i = 0; i < count; ++i) put(utf8[i]);
            }
        }
    }
    void send() {
        if (TranscriptSurface* transcript = surfaces().transcript) {
            transcript->writeLine(bytes, length);
        }
    }
};

}  // namespace

void transcriptStatus(int x, int y, const char* text) {
    if (!surfaces().transcript) return;
    LineBuilder line;
    line.putRaw("status ");
    line.putNumber(x);
    line.put(' ');
    line.putNumber(y);
    line.put(' ');
    line.putText(text);
    line.send();
}

void transcriptLog(int colour, const char* entry) {
    if (!surfaces().transcript) return;
    LineBuilder line;
    line.putRaw("log ");
    line.putNumber(colour);
    line.put(' ');
    line.putText(entry);
    line.send();
}

void transcriptTone(int toneHz, long lengthMs) {
    if (!surfaces().transcript) return;
    LineBuilder line;
    line.putRaw("tone ");
    line.putNumber(toneHz);
    line.put(' ');
    line.putNumber(lengthMs);
    line.send();
}

void transcriptBoard(const char* name, const std::uint8_t* cells, std::size_t count) {
    if (!surfaces().transcript) return;
    LineBuilder line;
    line.putRaw("board ");
    line.putRaw(name);
    line.put(' ');
    // Cells are palette colours, one digit each; anything else is marked
    // rather than widened, so every board line keeps one place per cell.
    constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < count; ++i) line.put(cells[i] < 16 ? kDigits[cells[i]] : '?');
    line.send();
}

void transcriptExit(int status) {
    if (!surfaces().transcript) return;
    LineBuilder line;
    line.putRaw("exit ");
    line.putNumber(status);
    line.send();
}

void transcriptLine(const char* text, std::size_t length) {
    // No escaping and no capacity limit here: the caller's bytes and length go out unchanged.
    if (TranscriptSurface* transcript = surfaces().transcript) transcript->writeLine(text, length);
}
