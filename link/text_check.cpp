/*
 * Seals a text in place with a weighted sum of its bytes, and later verifies and removes that
 * seal. Both directions run the same sum over the text without its check, so a change to the sum
 * or to the letter coding must reach both.
 */
#include "link/text_check.h"

#include <cstring>

#include "link/catalogue.h"

// Weights count up from 1, so swapped neighbours differ: "ab" gives 97 + 2 * 98 = 293 before
// reduction, "ba" 292. An empty text gives 0.
unsigned textCheckValue(std::string_view text) {
    unsigned value = 0;
    unsigned weight = 0;
    for (const char c : text) {
        // A weight past the prime would let a byte's change vanish; no text
        // of the line is that long, and a longer one wraps to weights again.
        weight = weight % (kTextCheckModulus - 1) + 1;
        value = (value + weight * static_cast<unsigned char>(c)) % kTextCheckModulus;
    }
    return value;
}

bool appendTextCheck(char* text, std::size_t size) {
    const std::size_t length = std::strlen(text);
    // The extra 1 is the terminator; testing before any write leaves a refused text untouched.
    if (length + kTextCheckSize + 1 > size) return false;
    const unsigned value = textCheckValue(std::string_view(text, length));
    char* check = text + length;
    std::memcpy(check, kTextCheckMark, lengthOf(kTextCheckMark));
    check += lengthOf(kTextCheckMark);
    check[0] = static_cast<char>(kTextCheckFirstLetter + value / kTextCheckLetters);
    check[1] = static_cast<char>(kTextCheckFirstLetter + value % kTextCheckLetters);
    check[2] = '\0';
    return true;
}

bool stripTextCheck(char* text) {
    const std::size_t length = std::strlen(text);
    if (length < kTextCheckSize) return false;
    char* check = text + length - kTextCheckSize;
    if (std::memcmp(check, kTextCheckMark, lengthOf(kTextCheckMark)) != 0) return false;
    const char* letters = check + lengthOf(kTextCheckMark);
    // Unsigned subtraction wraps a character below the first letter to a huge number, so one upper
    // bound rejects both sides.
    const auto letter = [](char c) {
        return static_cast<unsigned>(static_cast<unsigned char>(c)) -
               static_cast<unsigned>(static_cast<unsigned char>(kTextCheckFirstLetter));
    };
    const unsigned high = letter(letters[0]);
    const unsigned low = letter(letters[1]);
    if (high >= kTextCheckLetters || low >= kTextCheckLetters) return false;
    const unsigned claimed = high * kTextCheckLetters + low;
    if (claimed != textCheckValue(std::string_view(text, length - kTextCheckSize))) return false;
    *check = '\0';
    return true;
}
