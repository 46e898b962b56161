// The game's texts in the player's language: looked up by their UTF-8
// form, drawn in code page 860, and the source itself, byte for byte,
// where no language or no translation is there.

#include "screen/translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/language.h"
#include "tests/support/test_cases.h"

namespace {

// A catalogue of a few texts, as gettext would hand them out.
const std::map<std::string, std::string>& catalogue() {
    static const std::map<std::string, std::string> texts = {
        {"O outro jogador est\u00e1 preparado!!!", "The other player is ready!!!"},
        {"ENVIAR TIRO %d", "FIRE SHOT %d"},
        {"Liga\u00e7\u00e3o perdida", "Conex\u00e3o perdida"},
        {"LET THE GAME BEGIN", "Que le jeu commence, d\u00e9j\u00e0"},
        {"Stra\u00dfe", "\u00c4pfel, Stra\u00dfe \u20ac"},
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
    {"WhatTheCodePageLacksAsAPlainLetterOrAQuestionMark",
     "Stra\xE1"
     "e",
     "Apfel, Stra\xE1"
     "e ?"},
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

TEST(CodePageRoundTrip, KeepsEveryLetterOfTheCodePage) {
    char cp860[129];
    for (int byte = 0x80; byte <= 0xFF; ++byte) cp860[byte - 0x80] = static_cast<char>(byte);
    cp860[128] = '\0';
    char utf8[512];
    utf8FromCp860(cp860, utf8, sizeof utf8);
    char back[129];
    cp860FromUtf8(utf8, back, sizeof back);
    EXPECT_EQ(std::memcmp(back, cp860, sizeof cp860), 0);
}

TEST(CodePageRoundTrip, ABrokenUtf8SequenceIsAQuestionMarkAndNothingIsOverrun) {
    char out[8];
    cp860FromUtf8("a\xC3", out, sizeof out);
    EXPECT_STREQ(out, "a?");
    cp860FromUtf8("\x80xyz", out, sizeof out);
    EXPECT_STREQ(out, "?xyz");
    cp860FromUtf8("abcdefghijkl", out, sizeof out);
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
