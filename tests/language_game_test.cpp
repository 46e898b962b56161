// A whole game in each language: the player reads that language from the
// first screen to the end, and the line carries the same bytes as the
// same game in Portuguese and in the game's own texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "link/catalogue.h"
#include "screen/translation.h"
#include "testing/fakes.h"
#include "tests/support/chosen_language.h"
#include "tests/support/test_cases.h"
#include "tests/support/whole_game.h"

namespace {

// A transcript line the game shows at a moment of the whole game: where it
// is drawn and the text in the language chosen, as the screen draws it
// (its own characters), formats filled.
struct Moment {
    const char* name;
    const char* where;  // the transcript line's start
    std::string (*text)();
};

std::string inUtf8(const char* cp860) {
    char utf8[512];
    utf8FromScreenText(cp860, utf8, sizeof utf8);
    return utf8;
}

// A shown text with one field filled; tr() is format_arg, so the compiler
// checks each literal format against its field.
#define SHOWN(format, field)                                   \
    [] {                                                       \
        char text[256];                                        \
        std::snprintf(text, sizeof text, tr(format), (field)); \
        return inUtf8(text);                                   \
    }

const Moment kMoments[] = {
    {"Synchronising", "status 10 200 ",
     [] {
         return inUtf8(
             tr("A SINCRONIZAR OS COMPUTADORES...AGUARDE QUE O OUTRO JOGADOR EXECUTE..."));
     }},
    {"GameBegins", "log 3 <CPU> ", [] { return inUtf8(tr("LET THE GAME BEGIN")); }},
    {"FirstSegment", "status 50 300 ", SHOWN("POSICIONE O CANO <%d> de 25.", 1)},
    {"LastSegment", "status 50 300 ", SHOWN("POSICIONE O CANO <%d> de 25.", 25)},
    {"FleetRefused", "status 10 300 ",
     [] { return inUtf8(tr("BATOTA...jogo invalido...reposicione.")); }},
    {"Aiming", "status 10 300 ", SHOWN("ENVIAR TIRO %d", 2)},
    {"Receiving", "status 10 300 ", SHOWN("A RECEBER o TIRO %d", 1)},
    {"HitReported", "log 4 <CPU> ", SHOWN(kHitReportShownFormat, '2')},
    {"SinkingReported", "log 12 <CPU> ", SHOWN(kSunkReportShownFormat, '1')},
    {"Won", "status 10 300 ",
     [] { return inUtf8(tr("O outro jogador j\xA0 era...voc\x88 ganhou...Prima ENTER")); }},
};

#undef SHOWN

struct Played {
    WholeGame game;
    std::vector<std::string> expected;  // each moment's line, in the game's language
};

Played played() {
    Played played{playWholeGame(), {}};
    for (const Moment& moment : kMoments) played.expected.push_back(moment.where + moment.text());
    return played;
}

Played playIn(const LanguageCase& language) {
    ChosenLanguage chosen(language);
    return played();
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class LanguageGame : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageGame, ShowsItsLanguageAndPutsTheSameBytesOnTheLine) {
    // No translation at all: the game's own texts as they stand.
    const Played own = played();
    const Played portuguese = playIn(kLanguageCases[1]);
    const Played chosen = playIn(GetParam());
    const WholeGame& game = chosen.game;

    ASSERT_EQ(game.trouble, "")
        << ::testing::PrintToString(std::vector<std::string>(
               game.shown.end() - std::min<std::size_t>(game.shown.size(), 12), game.shown.end()))
        << ::testing::PrintToString(std::vector<std::string>(
               game.events.end() - std::min<std::size_t>(game.events.size(), 12),
               game.events.end()));
    ASSERT_EQ(game.exitStatus, 0);
    EXPECT_TRUE(has(game.events, "event asked enter won")) << "the whole game, to its end";

    int translated = 0;
    for (std::size_t i = 0; i < std::size(kMoments); ++i) {
        SCOPED_TRACE(kMoments[i].name);
        EXPECT_TRUE(has(game.shown, chosen.expected[i])) << chosen.expected[i];
        if (chosen.expected[i] == own.expected[i]) continue;
        ++translated;
        EXPECT_FALSE(has(game.shown, own.expected[i])) << "the game's own text shows instead";
    }
    if (std::string(GetParam().name) == "C") {
        EXPECT_EQ(game.shown, own.game.shown) << "the C locale shows the game's own texts";
    } else {
        EXPECT_GT(translated, 0) << "the catalogue is not the one the game reads";
    }

    EXPECT_EQ(game.sent, portuguese.game.sent);
    EXPECT_EQ(game.sent, own.game.sent);
    EXPECT_EQ(game.received, own.game.received);
    // The player's chat goes as typed.
    EXPECT_NE(game.sent.find(plainFrame(std::string(kChatPrefix) + "ola a todos")),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageGame, ::testing::ValuesIn(kLanguageCases), CaseName{});

// The languages the tests go through are the game's own texts and one per
// catalogue in po/: a catalogue added without its case here fails, and so
// does a case whose locale is another language's.
TEST(LanguageCases, AreTheGamesOwnTextsAndEveryCatalogue) {
    std::vector<std::string> catalogues;
    for (const auto& entry : std::filesystem::directory_iterator(SALVO_SOURCE_DIR "/po")) {
        if (entry.path().extension() == ".po") catalogues.push_back(entry.path().stem().string());
    }
    std::vector<std::string> cases;
    for (const LanguageCase& language : kLanguageCases) {
        if (std::string(language.name) == "C") continue;
        cases.push_back(language.name);
        EXPECT_EQ(std::string(language.locale).rfind(std::string(language.name) + "_", 0), 0u)
            << language.name << " with the locale " << language.locale;
    }
    std::sort(catalogues.begin(), catalogues.end());
    std::sort(cases.begin(), cases.end());
    EXPECT_EQ(cases, catalogues);
    EXPECT_STREQ(kLanguageCases[0].name, "C");
}

}  // namespace
