#pragma once
// The check behind a text of asking again and of the after-game, once both
// stations offer it (kTextCheckWord): " ~" and two lowercase letters for a
// sum of the text's bytes, each weighted by its place, modulo a prime
// (defined in the line's catalogue). Any one byte changed, lost or added
// changes the sum, and so do almost all pairs; a text that two copies alike
// cannot tell from another (the same bit of the same byte damaged in both)
// fails it.

#include <cstddef>
#include <string_view>

// The sum of the text's bytes, the first weighted 1, modulo the prime.
unsigned textCheckValue(std::string_view text);

// Appends the check to the zero-terminated `text`, which holds `size`
// bytes; returns false (and leaves it as it was) where it does not fit.
bool appendTextCheck(char* text, std::size_t size);

// Whether the zero-terminated `text` ends in a check that holds for what
// comes before it; if so, the check is taken off.
bool stripTextCheck(char* text);
