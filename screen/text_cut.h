#pragma once
#include <cstring>

// Display texts end at their first '#': it hides the separator and the
// second copy of a received frame.
inline void cutAtHash(char* text) {
    if (char* hash = std::strchr(text, '#')) *hash = '\0';
}
