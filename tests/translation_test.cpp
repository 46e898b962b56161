// The game's texts in the player's language: looked up by their UTF-8
// form, drawn in code page 860, and the source itself, byte for byte,
// where no language or no translation is there.

#include "screen/translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "platform/language.h"
#include "screen/screen_charset.h"
#include "tests/support/test_cases.h"

namespace {

// A catalogue of a few texts, as gettext would hand them out.
const std::map<std::string, std::string>& catalogue() {
    static const std::map<std::string, std::string> texts = {
        {"O outro jogador est\u00e1 preparado!!!", "The other player is ready!!!"},
        {"ENVIAR TIRO %d", "FIRE SHOT %d"},
        {"Liga\u00e7\u00e3o perdida", "Conex\u00e3o perdida"},
        {"LET THE GAME BEGIN", "Que le jeu commence, d\u00e9j\u00e0"},
        {"Stra\u00dfe", "\u00c4pfel, Stra\u00dfe, ma\u00eetre, c\u0153ur"},
        {"Som ligado.", "\u00c5ngstr\u00f6m \u0142 \u20ac"},
    };
    return texts;
}

const char* fakeTranslator(const char* utf8Text) {
    const auto found = catalogue().find(utf8Text);
    return found != catalogue().end() ? found->second.c_str() : utf8Text;
}

class Translation : public ::testing::Test {
  protected:
    void SetUp() override { setTranslator(fakeTranslator); }
    void TearDown() override { setTranslator(nullptr); }
};

TEST(TranslationWithoutALanguage, IsTheSourceTextItself) {
    const char* text = "O outro jogador est\xA0 preparado!!!";
    EXPECT_EQ(tr(text), text) << "the same bytes, not even a copy";
}

struct TranslatedCase {
    const char* name;
    const char* source;  // code page 860, as the game draws it
    const char* shown;   // code page 860
};

const TranslatedCase kTranslatedCases[] = {
    {"FoundByItsUtf8Form", "O outro jogador est\xA0 preparado!!!", "The other player is ready!!!"},
    {"AFormatBeforeItIsFilled", "ENVIAR TIRO %d", "FIRE SHOT %d"},
    {"LettersOfTheCodePageBack", "Liga\x87\x84o perdida", "Conex\x84o perdida"},
    {"FrenchAccentsTheCodePageHas", "LET THE GAME BEGIN", "Que le jeu commence, d\x82j\x85"},
    {"LettersTheCodePageLacksAtTheScreensOwnBytes",
     "Stra\xE1"
     "e",
     "\x02pfel, Stra\xE1"
     "e, ma\x0Etre, c\x16ur"},
    {"WhatTheScreenLacksAsAPlainLetterOrAQuestionMark", "Som ligado.", "Angstr\x03m ? ?"},
    {"NoTranslationIsTheSource", "JOGO TERMINADO...prima ENTER", "JOGO TERMINADO...prima ENTER"},
};

class Translated : public Translation, public ::testing::WithParamInterface<TranslatedCase> {};

TEST_P(Translated, IsDrawnInTheCodePage) {
    EXPECT_STREQ(tr(GetParam().source), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, Translated, ::testing::ValuesIn(kTranslatedCases), CaseName{});

TEST_F(Translation, ATextWithoutOneIsHandedBackItself) {
    const char* text = "JOGO TERMINADO...prima ENTER";
    EXPECT_EQ(tr(text), text);
    EXPECT_EQ(tr(text), text) << "once it is known to have none too";
}

TEST_F(Translation, IsMadeOnceAndStaysWhereItIs) {
    const char* first = tr("ENVIAR TIRO %d");
    EXPECT_EQ(tr("ENVIAR TIRO %d"), first);
}

TEST_F(Translation, ATerminalTextStaysUtf8) {
    EXPECT_STREQ(trUtf8("Liga\u00e7\u00e3o perdida"), "Conex\u00e3o perdida");
    EXPECT_STREQ(trUtf8("no such text"), "no such text");
}

// Every byte the screen has, the code page's and the extra letters at the
// control positions, comes back as itself from its UTF-8 form.
TEST(CodePageRoundTrip, KeepsEveryCharacterOfTheScreen) {
    char screen[256];
    for (int byte = 1; byte <= 0xFF; ++byte) screen[byte - 1] = static_cast<char>(byte);
    screen[255] = '\0';
    char utf8[1024];
    utf8FromScreenText(screen, utf8, sizeof utf8);
    char back[256];
    screenTextFromUtf8(utf8, back, sizeof back);
    EXPECT_EQ(std::memcmp(back, screen, sizeof screen), 0);
}

struct ExtraLetterCase {
    const char* name;
    const char* utf8;
    char screenByte;
};

// The letters the code page lacks, each at its byte and back: the screen's
// characters are the same in the font, the translations and the transcript.
const ExtraLetterCase kExtraLetterCases[] = {
    {"a_diaeresis", "\u00e4", '\x01'},
    {"A_diaeresis", "\u00c4", '\x02'},
    {"o_diaeresis", "\u00f6", '\x03'},
    {"O_diaeresis", "\u00d6", '\x04'},
    {"e_diaeresis", "\u00eb", '\x05'},
    {"E_diaeresis", "\u00cb", '\x06'},
    {"i_diaeresis", "\u00ef", '\x07'},
    {"I_diaeresis", "\u00cf", '\x08'},
    {"i_circumflex", "\u00ee", '\x0E'},
    {"I_circumflex", "\u00ce", '\x0F'},
    {"u_circumflex", "\u00fb", '\x10'},
    {"U_circumflex", "\u00db", '\x11'},
    {"y_diaeresis", "\u00ff", '\x12'},
    {"Y_diaeresis", "\u0178", '\x13'},
    {"ae", "\u00e6", '\x14'},
    {"AE", "\u00c6", '\x15'},
    {"oe", "\u0153", '\x16'},
    {"OE", "\u0152", '\x17'},
    {"capital_sharp_s", "\u1e9e", '\x18'},
};

class ExtraLetterMapping : public ::testing::TestWithParam<ExtraLetterCase> {};

TEST_P(ExtraLetterMapping, IsOneScreenByteBothWays) {
    char shown[8];
    screenTextFromUtf8(GetParam().utf8, shown, sizeof shown);
    EXPECT_EQ(shown[0], GetParam().screenByte);
    EXPECT_EQ(shown[1], '\0');
    char back[8];
    utf8FromScreenText(shown, back, sizeof back);
    EXPECT_STREQ(back, GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Letters, ExtraLetterMapping, ::testing::ValuesIn(kExtraLetterCases),
                         CaseName{});

TEST(ExtraLetters, TheTableNamesEachOnce) {
    EXPECT_EQ(std::size(kExtraLetterCases), extraLetters().size());
}

// The control code points whose bytes draw a letter never reach the screen
// as that letter; those that draw none stay what they are.
TEST(CodePageRoundTrip, AControlCharacterIsNeverTakenForALetter) {
    char out[8];
    screenTextFromUtf8(
        "a\x01"
        "b\x0A"
        "c",
        out, sizeof out);
    EXPECT_STREQ(out,
                 "a?b\x0A"
                 "c");
}

TEST(CodePageRoundTrip, ABrokenUtf8SequenceIsAQuestionMarkAndNothingIsOverrun) {
    char out[8];
    screenTextFromUtf8("a\xC3", out, sizeof out);
    EXPECT_STREQ(out, "a?");
    screenTextFromUtf8("\x80xyz", out, sizeof out);
    EXPECT_STREQ(out, "?xyz");
    screenTextFromUtf8("abcdefghijkl", out, sizeof out);
    EXPECT_STREQ(out, "abcdefg") << "cut to the room there is";
}

struct LocaleCase {
    const char* name;
    const char* locale;
    const char* language;
};

const LocaleCase kLocaleCases[] = {
    {"PlainLanguage", "pt", "pt"},
    {"WithTerritoryAndCodeset", "pt_BR.UTF-8", "pt_BR"},
    {"WithModifier", "de_DE@euro", "de_DE"},
    {"TheCLocale", "C", ""},
    {"CUtf8", "C.UTF-8", ""},
    {"Posix", "POSIX", ""},
    {"None", nullptr, ""},
};

class LocaleLanguage : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleLanguage, IsWhatGettextWouldAskFor) {
    char language[16];
    EXPECT_STREQ(platform::languageOfLocale(GetParam().locale, language, sizeof language),
                 GetParam().language);
}

INSTANTIATE_TEST_SUITE_P(Names, LocaleLanguage, ::testing::ValuesIn(kLocaleCases), CaseName{});

}  // namespace
