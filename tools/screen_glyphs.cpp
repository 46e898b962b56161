// Which characters of a text the screen cannot draw, for the catalogue
// check (tests/catalogues): the texts come on standard input as UTF-8, each
// ended by a NUL byte, and for each a line goes out naming the characters
// that have no glyph of their own, as U+XXXX, or an empty line when every
// one has. A character that would be shown as a plain letter or '?' in its
// place counts as having none.

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "screen/font.h"
#include "screen/screen_charset.h"
#include "screen/utf8.h"

namespace {

constexpr std::uint8_t kNoBreakSpace = 0xFF;

bool isDrawn(std::uint32_t codePoint) {
    const int byte = screenByteFor(codePoint);
    if (byte < 0) return false;
    // The blanks draw nothing, as they should.
    if (byte == ' ' || byte == kNoBreakSpace) return true;
    const std::uint8_t* rows = glyphRows(static_cast<std::uint8_t>(byte));
    for (int row = 0; row < kGlyphSize; ++row) {
        if (rows[row] != 0) return true;
    }
    return false;
}

void reportLacking(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
    bool first = true;
    while (*p) {
        const std::uint32_t codePoint = nextCodePoint(p);
        if (isDrawn(codePoint)) continue;
        std::printf("%sU+%04X", first ? "" : " ", static_cast<unsigned>(codePoint));
        first = false;
    }
    std::printf("\n");
}

}  // namespace

int main() {
    const std::string input{std::istreambuf_iterator<char>(std::cin),
                            std::istreambuf_iterator<char>()};
    std::size_t start = 0;
    while (start < input.size()) {
        const std::size_t end = input.find('\0', start);
        if (end == std::string::npos) {
            std::fprintf(stderr, "salvo_screen_glyphs: the last text has no NUL at its end\n");
            return 2;
        }
        reportLacking(input.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}
