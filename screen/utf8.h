#pragma once
#include <cstdint>

// The next code point of a UTF-8 text, moving `p` past it; a stray or cut
// short sequence reads as '?', so that a bad catalogue never reads past
// its text's end.
std::uint32_t nextCodePoint(const unsigned char*& p);
// The UTF-8 bytes of a code point of the Basic Multilingual Plane (at most
// 3); returns how many.
int utf8Of(std::uint32_t codePoint, char (&out)[3]);
