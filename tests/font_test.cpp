#include "screen/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/screen_charset.h"
#include "tests/support/test_cases.h"

namespace {

using Rows = std::array<std::uint8_t, kGlyphSize>;

constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kLastColumnBit = 0x01;

// The code page 860 bytes drawn besides printable ASCII and the full block.
constexpr std::uint8_t kAccentedCodes[] = {
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D,
    0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9D,
    0x9F, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAD, 0xE1,
};

// The letters among them (not ª º ¿ ¡).
constexpr std::uint8_t kAccentedLetterCodes[] = {
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C,
    0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9A, 0x9D, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA9, 0xE1,
};

// The screen byte of a letter the code page lacks; the terminator, which
// has no drawing and fails every test it is given to, where it has none.
std::uint8_t extra(std::uint32_t codePoint) {
    const int byte = screenByteFor(codePoint);
    return byte > 0 && byte < 0x20 ? static_cast<std::uint8_t>(byte) : 0;
}

std::vector<std::uint8_t> extraLetterCodes() {
    std::vector<std::uint8_t> codes;
    for (const ExtraLetter& letter : extraLetters()) codes.push_back(letter.byte);
    return codes;
}

Rows rowsOf(std::uint8_t code) {
    const std::uint8_t* glyph = glyphRows(code);
    Rows rows{};
    std::copy(glyph, glyph + kGlyphSize, rows.begin());
    return rows;
}

int pixelCount(std::uint8_t code) {
    int count = 0;
    for (std::uint8_t row : rowsOf(code)) count += std::popcount(row);
    return count;
}

// The glyph as '#'/'.' lines, so a failure shows what was drawn.
std::string picture(std::uint8_t code) {
    std::string text;
    for (std::uint8_t row : rowsOf(code)) {
        text += '\n';
        for (int column = 0; column < kGlyphSize; ++column) {
            text += (row & (0x80u >> column)) != 0 ? '#' : '.';
        }
    }
    return text;
}

std::string describe(std::uint8_t code) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string name = "byte 0x";
    name += kHex[code >> 4];
    name += kHex[code & 0x0F];
    if (code >= 0x20 && code < 0x7F) name += std::string(" '") + static_cast<char>(code) + "'";
    return name;
}

std::vector<std::uint8_t> drawnCodes() {
    std::vector<std::uint8_t> codes;
    for (int code = 33; code <= 127; ++code) codes.push_back(static_cast<std::uint8_t>(code));
    codes.insert(codes.end(), std::begin(kAccentedCodes), std::end(kAccentedCodes));
    const std::vector<std::uint8_t> extras = extraLetterCodes();
    codes.insert(codes.end(), extras.begin(), extras.end());
    codes.push_back(kFullBlock);
    return codes;
}

std::vector<std::uint8_t> asciiLetters() {
    std::vector<std::uint8_t> codes;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        codes.push_back(static_cast<std::uint8_t>(letter));
    for (char letter = 'a'; letter <= 'z'; ++letter)
        codes.push_back(static_cast<std::uint8_t>(letter));
    return codes;
}

TEST(FontCoverage, FullBlockSetsAllSixtyFourPixels) {
    for (std::uint8_t row : rowsOf(kFullBlock)) EXPECT_EQ(row, 0xFF);
}

TEST(FontCoverage, EveryDrawnByteHasPixels) {
    for (std::uint8_t code : drawnCodes()) {
        EXPECT_GT(pixelCount(code), 0) << describe(code) << " has no drawing";
    }
}

TEST(FontCoverage, SpaceAndEveryUndrawnByteAreEmpty) {
    const std::vector<std::uint8_t> drawn = drawnCodes();
    for (int value = 0; value < 256; ++value) {
        const auto code = static_cast<std::uint8_t>(value);
        if (std::find(drawn.begin(), drawn.end(), code) != drawn.end()) continue;
        EXPECT_EQ(pixelCount(code), 0) << describe(code) << " should be blank:" << picture(code);
    }
    // Named on their own too, in case the sweep above were ever narrowed.
    EXPECT_EQ(pixelCount(' '), 0);
    EXPECT_EQ(pixelCount(0x00), 0);
    EXPECT_EQ(pixelCount('\n'), 0);
    EXPECT_EQ(pixelCount(0x1B), 0);
    EXPECT_EQ(pixelCount(0xFF), 0);
}

// The letters the code page lacks are all drawn: one added to the screen's
// characters without its glyph fails here by name.
TEST(FontCoverage, EveryExtraLetterOfTheScreenIsDrawn) {
    for (const ExtraLetter& letter : extraLetters()) {
        EXPECT_GT(pixelCount(letter.byte), 0) << describe(letter.byte) << " (U+" << std::hex
                                              << letter.codePoint << ") has no drawing";
    }
}

// One of them pixel for pixel: the German capital, as the font draws Ü's
// marks over Á's shortened body.
TEST(FontExtraLetters, CapitalADiaeresisIsDrawnAsExpected) {
    const Rows expected = {0b11001100, 0b00000000, 0b01111000, 0b11001100,
                           0b11001100, 0b11111100, 0b11001100, 0b11001100};
    EXPECT_EQ(rowsOf(extra(0x00C4)), expected) << picture(extra(0x00C4));
}

// Catches a glyph pasted in twice, which covers the letters and digits and
// also, say, an Á left with the drawing of À.
TEST(FontDistinct, NoTwoDrawnGlyphsAreAlike) {
    const std::vector<std::uint8_t> codes = drawnCodes();
    for (std::size_t first = 0; first < codes.size(); ++first) {
        for (std::size_t second = first + 1; second < codes.size(); ++second) {
            EXPECT_NE(rowsOf(codes[first]), rowsOf(codes[second]))
                << describe(codes[first]) << " and " << describe(codes[second])
                << " share the drawing:" << picture(codes[first]);
        }
    }
}

// Bit order and row order: the stem of 'L' is the most significant bit on
// every row it spans, its foot is the lowest drawn row, and '_' lies on the
// bottom row only.
TEST(FontLayout, LeftmostPixelIsTheTopBitAndRowsRunTopDown) {
    const Rows letterL = rowsOf('L');
    for (int row = 0; row < 7; ++row) EXPECT_NE(letterL[row] & 0x80, 0) << "row " << row;
    EXPECT_GT(std::popcount(letterL[6]), std::popcount(letterL[0]));
    EXPECT_EQ(letterL[7], 0);

    const Rows underscore = rowsOf('_');
    for (int row = 0; row < 7; ++row) EXPECT_EQ(underscore[row], 0) << "row " << row;
    EXPECT_NE(underscore[7], 0);
}

TEST(FontLayout, LettersAndDigitsLeaveTheLastColumnClear) {
    std::vector<std::uint8_t> codes = asciiLetters();
    for (char digit = '0'; digit <= '9'; ++digit) codes.push_back(static_cast<std::uint8_t>(digit));
    codes.insert(codes.end(), std::begin(kAccentedLetterCodes), std::end(kAccentedLetterCodes));
    const std::vector<std::uint8_t> extras = extraLetterCodes();
    codes.insert(codes.end(), extras.begin(), extras.end());
    // No exceptions: even the wide M, N, W, m, w stop one column short.
    for (std::uint8_t code : codes) {
        const Rows rows = rowsOf(code);
        for (int row = 0; row < kGlyphSize; ++row) {
            EXPECT_EQ(rows[row] & kLastColumnBit, 0)
                << describe(code) << " touches the last column on row " << row << ":"
                << picture(code);
        }
    }
}

TEST(FontLayout, OnlyDescendersReachTheBottomRow) {
    const std::string descenders = "gjpqy";
    for (std::uint8_t code : asciiLetters()) {
        const bool descends = descenders.find(static_cast<char>(code)) != std::string::npos;
        EXPECT_EQ(rowsOf(code)[7] != 0, descends) << describe(code) << ":" << picture(code);
    }
}

// The accents are drawn on the top two rows, so the short lowercase letters
// must leave those rows free.
TEST(FontLayout, ShortLowercaseLettersLeaveTheTopTwoRowsClear) {
    for (char letter : std::string("acemnorsuvwxz")) {
        const Rows rows = rowsOf(static_cast<std::uint8_t>(letter));
        EXPECT_EQ(rows[0], 0) << letter;
        EXPECT_EQ(rows[1], 0) << letter;
    }
}

enum class MarkPlace { Above, Below };

struct AccentedLetterCase {
    const char* name;
    std::uint8_t accented;
    char base;
    MarkPlace place;
};

// A small accented letter, or a capital with a cedilla, is its base letter
// untouched plus a mark in the rows the base leaves free: a wrong base letter
// or a mark drawn over the letter shows up here. (Capitals with an accent above
// are drawn one row shorter, so they cannot be compared row for row.)
class FontAccentedLetter : public testing::TestWithParam<AccentedLetterCase> {};

TEST_P(FontAccentedLetter, IsTheBaseLetterPlusAMark) {
    const AccentedLetterCase& testCase = GetParam();
    const Rows accented = rowsOf(testCase.accented);
    const Rows base = rowsOf(static_cast<std::uint8_t>(testCase.base));
    ASSERT_NE(accented, base) << "no mark on" << picture(testCase.accented);

    const int firstLetterRow = testCase.place == MarkPlace::Above ? 2 : 0;
    const int lastLetterRow = testCase.place == MarkPlace::Above ? 7 : 6;
    for (int row = firstLetterRow; row <= lastLetterRow; ++row) {
        EXPECT_EQ(accented[row], base[row]) << "row " << row << " differs from '" << testCase.base
                                            << "':" << picture(testCase.accented);
    }
    if (testCase.place == MarkPlace::Above) {
        EXPECT_NE(accented[0] | accented[1], 0) << picture(testCase.accented);
    } else {
        EXPECT_EQ(base[7], 0);
        EXPECT_NE(accented[7], 0) << picture(testCase.accented);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Letters, FontAccentedLetter,
    testing::Values(AccentedLetterCase{"a_acute", 0xA0, 'a', MarkPlace::Above},
                    AccentedLetterCase{"a_grave", 0x85, 'a', MarkPlace::Above},
                    AccentedLetterCase{"a_circumflex", 0x83, 'a', MarkPlace::Above},
                    AccentedLetterCase{"a_tilde", 0x84, 'a', MarkPlace::Above},
                    AccentedLetterCase{"e_acute", 0x82, 'e', MarkPlace::Above},
                    AccentedLetterCase{"e_grave", 0x8A, 'e', MarkPlace::Above},
                    AccentedLetterCase{"e_circumflex", 0x88, 'e', MarkPlace::Above},
                    AccentedLetterCase{"i_acute", 0xA1, 'i', MarkPlace::Above},
                    AccentedLetterCase{"i_grave", 0x8D, 'i', MarkPlace::Above},
                    AccentedLetterCase{"o_acute", 0xA2, 'o', MarkPlace::Above},
                    AccentedLetterCase{"o_grave", 0x95, 'o', MarkPlace::Above},
                    AccentedLetterCase{"o_circumflex", 0x93, 'o', MarkPlace::Above},
                    AccentedLetterCase{"o_tilde", 0x94, 'o', MarkPlace::Above},
                    AccentedLetterCase{"u_acute", 0xA3, 'u', MarkPlace::Above},
                    AccentedLetterCase{"u_grave", 0x97, 'u', MarkPlace::Above},
                    AccentedLetterCase{"u_diaeresis", 0x81, 'u', MarkPlace::Above},
                    AccentedLetterCase{"n_tilde", 0xA4, 'n', MarkPlace::Above},
                    AccentedLetterCase{"a_diaeresis", extra(0x00E4), 'a', MarkPlace::Above},
                    AccentedLetterCase{"e_diaeresis", extra(0x00EB), 'e', MarkPlace::Above},
                    AccentedLetterCase{"i_diaeresis", extra(0x00EF), 'i', MarkPlace::Above},
                    AccentedLetterCase{"o_diaeresis", extra(0x00F6), 'o', MarkPlace::Above},
                    AccentedLetterCase{"y_diaeresis", extra(0x00FF), 'y', MarkPlace::Above},
                    AccentedLetterCase{"i_circumflex", extra(0x00EE), 'i', MarkPlace::Above},
                    AccentedLetterCase{"u_circumflex", extra(0x00FB), 'u', MarkPlace::Above},
                    AccentedLetterCase{"c_cedilla", 0x87, 'c', MarkPlace::Below},
                    AccentedLetterCase{"C_cedilla", 0x80, 'C', MarkPlace::Below}),
    CaseName{});

struct CapitalCase {
    const char* name;
    std::uint8_t accented;
    std::uint8_t withAcute;
};

// A capital with a mark above has the shortened body the code page's acute
// capital of the same letter has: an Ö drawn on the body of a Ü, or one
// left at full height over its marks, fails here.
class FontAccentedCapital : public testing::TestWithParam<CapitalCase> {};

TEST_P(FontAccentedCapital, HasTheBodyOfItsAcuteForm) {
    const Rows accented = rowsOf(GetParam().accented);
    const Rows acute = rowsOf(GetParam().withAcute);
    for (int row = 2; row < kGlyphSize; ++row) {
        EXPECT_EQ(accented[row], acute[row])
            << "row " << row << ":" << picture(GetParam().accented);
    }
}

INSTANTIATE_TEST_SUITE_P(Capitals, FontAccentedCapital,
                         testing::Values(CapitalCase{"A_diaeresis", extra(0x00C4), 0x86},
                                         CapitalCase{"E_diaeresis", extra(0x00CB), 0x90},
                                         CapitalCase{"I_diaeresis", extra(0x00CF), 0x8B},
                                         CapitalCase{"I_circumflex", extra(0x00CE), 0x8B},
                                         CapitalCase{"O_diaeresis", extra(0x00D6), 0x9F},
                                         CapitalCase{"O_grave", 0xA9, 0x9F},
                                         CapitalCase{"U_circumflex", extra(0x00DB), 0x96},
                                         CapitalCase{"U_grave", 0x9D, 0x96}),
                         CaseName{});

struct AccentCase {
    const char* name;
    std::vector<std::uint8_t> codes;
};

const std::vector<AccentCase>& accentCases() {
    static const std::vector<AccentCase> cases = {
        {"acute", {0xA0, 0x82, 0xA1, 0xA2, 0xA3, 0x86, 0x90, 0x8B, 0x9F, 0x96}},
        {"grave", {0x85, 0x8A, 0x8D, 0x95, 0x97, 0x91, 0x92, 0x98, 0x9D, 0xA9}},
        {"circumflex",
         {0x83, 0x88, 0x93, 0x8F, 0x89, 0x8C, extra(0x00EE), extra(0x00CE), extra(0x00FB),
          extra(0x00DB)}},
        {"tilde", {0x84, 0x94, 0xA4, 0x8E, 0x99, 0xA5}},
        {"diaeresis",
         {0x81, 0x9A, extra(0x00E4), extra(0x00C4), extra(0x00F6), extra(0x00D6), extra(0x00EB),
          extra(0x00CB), extra(0x00EF), extra(0x00CF), extra(0x00FF), extra(0x0178)}},
    };
    return cases;
}

std::array<std::uint8_t, 2> accentRows(std::uint8_t code) {
    const Rows rows = rowsOf(code);
    return {rows[0], rows[1]};
}

// Every letter carrying an accent, capital or small, wears the same drawing
// of it; a Ó given a grave or an ã given a circumflex fails here.
class FontAccentMark : public testing::TestWithParam<AccentCase> {};

TEST_P(FontAccentMark, IsDrawnAlikeOnEveryLetter) {
    const AccentCase& accent = GetParam();
    const auto expected = accentRows(accent.codes.front());
    EXPECT_NE(expected[0] | expected[1], 0);
    for (std::uint8_t code : accent.codes) {
        EXPECT_EQ(accentRows(code), expected) << describe(code) << ":" << picture(code);
    }
}

TEST_P(FontAccentMark, DiffersFromEveryOtherAccent) {
    const AccentCase& accent = GetParam();
    for (const AccentCase& other : accentCases()) {
        if (std::string(other.name) == accent.name) continue;
        EXPECT_NE(accentRows(accent.codes.front()), accentRows(other.codes.front()))
            << accent.name << " looks like " << other.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Accents, FontAccentMark, testing::ValuesIn(accentCases()), CaseName{});

}  // namespace
