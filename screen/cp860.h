#pragma once
#include <cstdint>

// The Unicode code point of a code page 860 byte.
std::uint32_t codePointFromCp860(std::uint8_t byte);
// The code page 860 byte of a code point from 0x80 up, or -1 when the code
// page has none.
int cp860ByteFor(std::uint32_t codePoint);
// The UTF-8 bytes of a code page 860 byte (at most 3); returns how many.
int utf8OfCp860(std::uint8_t byte, char (&out)[3]);
