#pragma once
#include <cstdint>

// The Unicode code point of a code page 860 byte.
std::uint32_t codePointFromCp860(std::uint8_t byte);
// The code page 860 byte of a code point from 0x80 up, or -1 when the code
// page has none.
int cp860ByteFor(std::uint32_t codePoint);
