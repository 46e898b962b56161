/*
 * Translates between code points and screen bytes, looking in one table of extra letters first and
 * falling back to code page 860, so both directions agree on the bytes those letters occupy.
 */
#include "screen/screen_charset.h"

#include "screen/cp860.h"
#include "screen/utf8.h"

namespace {

constexpr ExtraLetter kExtraLetters[] = {
    {0x01, 0x00E4},  // ä
    {0x02, 0x00C4},  // Ä
    {0x03, 0x00F6},  // ö
    {0x04, 0x00D6},  // Ö
    {0x05, 0x00EB},  // ë
    {0x06, 0x00CB},  // Ë
    {0x07, 0x00EF},  // ï
    {0x08, 0x00CF},  // Ï
    {0x0E, 0x00EE},  // î
    {0x0F, 0x00CE},  // Î
    {0x10, 0x00FB},  // û
    {0x11, 0x00DB},  // Û
    {0x12, 0x00FF},  // ÿ
    {0x13, 0x0178},  // Ÿ
    {0x14, 0x00E6},  // æ
    {0x15, 0x00C6},  // Æ
    {0x16, 0x0153},  // œ
    {0x17, 0x0152},  // Œ
    {0x18, 0x1E9E},  // ẞ
};

const ExtraLetter* extraAt(std::uint8_t byte) {
    for (const ExtraLetter& letter : kExtraLetters) {
        if (letter.byte == byte) return &letter;
    }
    return nullptr;
}

}  // namespace

std::span<const ExtraLetter> extraLetters() {
    // The span views a constant table that lasts the whole run, so callers may keep it.
    return kExtraLetters;
}

int screenByteFor(std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        // U+0041 gives 0x41, but U+0001 gives -1 because byte 0x01 draws U+00E4.
        return extraAt(static_cast<std::uint8_t>(codePoint)) ? -1 : static_cast<int>(codePoint);
    }
    for (const ExtraLetter& letter : kExtraLetters) {
        if (letter.codePoint == codePoint) return letter.byte;
    }
    return cp860ByteFor(codePoint);
}

std::uint32_t codePointOfScreenByte(std::uint8_t byte) {
    const ExtraLetter* extra = extraAt(byte);
    return extra ? extra->codePoint : codePointFromCp860(byte);
}

// No terminator is written; three bytes are enough for U+1E9E, the highest extra letter.
int utf8OfScreenByte(std::uint8_t byte, char (&out)[3]) {
    return utf8Of(codePointOfScreenByte(byte), out);
}
