/*
 * Reads and writes UTF-8 one code point at a time, the reader moving the caller's pointer along
 * the text.
 */
#include "screen/utf8.h"

std::uint32_t nextCodePoint(const unsigned char*& p) {
    // The first byte is stepped over whatever it is, so callers must stop at the terminator
    // themselves.
    std::uint32_t code = *p;
    int more = 0;
    if (code >= 0xF0) {
        code &= 0x07;
        more = 3;
    } else if (code >= 0xE0) {
        code &= 0x0F;
        more = 2;
    } else if (code >= 0xC0) {
        code &= 0x1F;
        more = 1;
    } else if (code >= 0x80) {
        code = '?';  // a stray continuation byte
    }
    ++p;
    for (; more > 0; --more) {
        // The terminator is no continuation byte either, so p stays on it.
        if ((*p & 0xC0) != 0x80) return '?';  // cut short: the next letter starts here
        // Six bits join per byte: 0xC3 0xA3 gives 3, then 3 * 64 + 0x23 = 0xE3.
        code = (code << 6) | (*p & 0x3F);
        ++p;
    }
    return code;
}

int utf8Of(std::uint32_t codePoint, char (&out)[3]) {
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | ((codePoint >> 12) & 0x0F));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
}
