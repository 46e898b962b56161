#pragma once
#include <cstring>

// Display texts end at their first '#'. The line's framing takes the same
// byte as the separator after each copy of a text (link/catalogue.h), so
// that a received frame shows without its separator and second copy.
inline constexpr char kShownTextEnd = '#';

inline void cutAtHash(char* text) {
    if (char* hash = std::strchr(text, kShownTextEnd)) *hash = '\0';
}
