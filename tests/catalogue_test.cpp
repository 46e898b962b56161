#include "link/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "asking_again/asking_again.h"
#include "game/dispatcher.h"
#include "game/game_state.h"
#include "game/line_extension.h"
#include "game/turn_order.h"
#include "link/framing.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "testing/player_keys.h"
#include "tests/support/prompted_game_test.h"
#include "tests/support/test_cases.h"

// What checks the line from outside the game (the fuzz dictionary, the
// protocol's document) and what reads it inside (the dispatcher, asking
// again) must agree with the catalogue; and no other source may write a
// text of the line itself.

namespace {

std::string sourcePath(const std::string& relative) {
    return std::string(SALVO_SOURCE_DIR) + "/" + relative;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The bytes a frame puts on the line.
std::string onTheLine(const FrameKind& kind) {
    const std::string example(kind.example);
    switch (kind.framing) {
        case Framing::Plain:
            return example + kSeparator + example + kSeparator + kPlainEnd;
        case Framing::Acknowledged:
            return example + kSeparator + example + kSeparator + kAcknowledgedEnd;
        case Framing::Raw:
            break;
    }
    return example;
}

// What a receive leaves in rxBuffer: a frame without its end mark.
std::string received(const FrameKind& kind) {
    const std::string line = onTheLine(kind);
    return kind.framing == Framing::Raw ? line : line.substr(0, line.size() - 1);
}

// Whether `text` is what the printf format `format` can write: %c one
// character, %d and %u a number, %s any text, none included.
bool fitsFormat(std::string_view text, std::string_view format) {
    if (format.empty()) return text.empty();
    if (format[0] != '%' || format.size() < 2 || format[1] == '%') {
        const std::size_t length = format[0] == '%' ? 2 : 1;
        return !text.empty() && text[0] == format[0] &&
               fitsFormat(text.substr(1), format.substr(length));
    }
    const std::string_view rest = format.substr(2);
    switch (format[1]) {
        case 'c':
            return !text.empty() && fitsFormat(text.substr(1), rest);
        case 'd':
        case 'u': {
            std::size_t digits = 0;
            while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
                ++digits;
            }
            for (std::size_t taken = digits; taken > 0; --taken) {
                if (fitsFormat(text.substr(taken), rest)) return true;
            }
            return false;
        }
        case 's':
            for (std::size_t taken = 0; taken <= text.size(); ++taken) {
                if (fitsFormat(text.substr(taken), rest)) return true;
            }
            return false;
        default:
            ADD_FAILURE() << "a directive the catalogue does not use: %" << format[1];
            return false;
    }
}

// The values of a libFuzzer dictionary: name="value" lines, with \\, \"
// and \xNN escapes; '#' starts a comment line.
std::vector<std::string> dictionaryValues(const std::string& text) {
    std::vector<std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close == open) continue;
        std::string value;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] != '\\' || i + 1 >= close) {
                value += line[i];
            } else if (line[i + 1] == 'x' && i + 3 < close) {
                value += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                value += line[++i];
            }
        }
        values.push_back(value);
    }
    return values;
}

const std::vector<std::string>& fuzzDictionary() {
    static const std::vector<std::string> values =
        dictionaryValues(readFile(sourcePath("fuzz/salvo.dict")));
    return values;
}

bool inDictionary(const std::string& value) {
    const std::vector<std::string>& values = fuzzDictionary();
    return std::find(values.begin(), values.end(), value) != values.end();
}

std::string shown(const std::string& bytes) {
    std::string text;
    for (const unsigned char c : bytes) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, c >= 32 && c < 127 ? "%c" : "\\x%02X", c);
        text += escaped;
    }
    return text;
}

// "ready-with-claims" as a test name: ReadyWithClaims.
struct KindName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        std::string name;
        bool capital = true;
        for (const char c : info.param.name) {
            if (c == '-') {
                capital = true;
                continue;
            }
            name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            capital = false;
        }
        return name;
    }
};

// --- the table itself -------------------------------------------------------

class CatalogueKind : public ::testing::TestWithParam<FrameKind> {};

TEST_P(CatalogueKind, ExampleIsATextOfItsFormat) {
    const FrameKind& kind = GetParam();
    if (kind.framing == Framing::Raw) {
        for (const char byte : kind.example) {
            EXPECT_TRUE(static_cast<unsigned char>(byte) < 16 || byte == kAcknowledgement)
                << "a raw byte is a cell value or the acknowledgement, not " << shown({byte});
        }
        return;
    }
    EXPECT_TRUE(fitsFormat(kind.example, kind.text))
        << "\"" << kind.example << "\" is not written by \"" << kind.text << "\"";
}

// --- the fuzz dictionary ------------------------------------------------------

// libFuzzer passes over a dictionary entry longer than this, and says nothing.
constexpr std::size_t kLongestDictionaryEntry = 64;

TEST_P(CatalogueKind, FuzzDictionaryHoldsItsKeywordAndItsBytes) {
    const FrameKind& kind = GetParam();
    if (!kind.keyword.empty()) {
        EXPECT_TRUE(inDictionary(std::string(kind.keyword)))
            << "fuzz/salvo.dict has no entry \"" << kind.keyword << "\"";
    }
    // The whole frame where it fits, otherwise its text.
    const std::string line = onTheLine(kind);
    const std::string wanted =
        line.size() <= kLongestDictionaryEntry ? line : std::string(kind.example);
    EXPECT_TRUE(inDictionary(wanted)) << "fuzz/salvo.dict has no entry \"" << shown(wanted) << "\"";
}

INSTANTIATE_TEST_SUITE_P(Frames, CatalogueKind, ::testing::ValuesIn(kFrames), KindName{});

TEST(FuzzDictionary, EveryEntryIsShortEnoughForLibFuzzerToTake) {
    ASSERT_FALSE(fuzzDictionary().empty()) << "fuzz/salvo.dict was not found";
    for (const std::string& value : fuzzDictionary()) {
        EXPECT_LE(value.size(), kLongestDictionaryEntry) << shown(value);
    }
}

TEST(FuzzDictionary, HoldsEveryMarkAndReadyWord) {
    for (const char mark : {kSeparator, kPlainEnd, kAcknowledgedEnd, kAcknowledgement}) {
        EXPECT_TRUE(inDictionary(std::string(1, mark))) << "the mark " << mark;
    }
    for (const std::string_view word : kReadyWords) {
        EXPECT_TRUE(inDictionary(" " + std::string(word))) << "the READY word " << word;
    }
}

// A frame in the dictionary that no station sends would steer the fuzzers
// towards texts of no use, and hides a keyword renamed in the code.
TEST(FuzzDictionary, EveryFrameInItIsOneOfTheCatalogue) {
    int frames = 0;
    for (const std::string& value : fuzzDictionary()) {
        const std::size_t separator = value.find(kSeparator);
        if (value.size() < 3 || separator == 0 || separator == std::string::npos) continue;
        const char end = value.back();
        if (end != kPlainEnd && end != kAcknowledgedEnd) continue;
        const std::string text = value.substr(0, separator);
        if (value != text + kSeparator + text + kSeparator + end) continue;
        ++frames;
        const Framing framing = end == kPlainEnd ? Framing::Plain : Framing::Acknowledged;
        bool known = false;
        for (const FrameKind& kind : kFrames) {
            known = known || (kind.framing == framing && fitsFormat(text, kind.text));
        }
        EXPECT_TRUE(known) << "fuzz/salvo.dict has the frame \"" << value
                           << "\", which is not in the catalogue";
    }
    EXPECT_GT(frames, 0) << "no whole frame found in fuzz/salvo.dict";
}

// --- the protocol's document ----------------------------------------------------

TEST(ProtocolDocument, ShowsEveryKeywordAndEveryExample) {
    const std::string document = readFile(sourcePath("docs/protocol.md"));
    ASSERT_FALSE(document.empty());
    for (const FrameKind& kind : kFrames) {
        if (kind.framing == Framing::Raw) continue;
        EXPECT_NE(document.find("`" + std::string(kind.example) + "`"), std::string::npos)
            << "docs/protocol.md does not show `" << kind.example << "` (" << kind.name << ")";
        EXPECT_NE(document.find(std::string(kind.keyword)), std::string::npos) << kind.name;
    }
}

// --- what reads the line -----------------------------------------------------------

class CatalogueReaders : public PromptedGameTest, public ::testing::WithParamInterface<FrameKind> {
  protected:
    void SetUp() override {
        PromptedGameTest::SetUp();
        machine.useTheGamesWaysOut();
        fillBoard(ownBoard, kValidFleet);
        myTurn = 0;
        turnPhase = TurnPhase::Receiving;
        // The give-up and the end wait for Enter before they end the run.
        machine.keyboard.type("\r");
        std::snprintf(rxBuffer, sizeof rxBuffer, "%s", received(GetParam()).c_str());
    }
    void TearDown() override {
        installLineExtension(nullptr);
        PromptedGameTest::TearDown();
    }

    AskingAgain extension;
};

class DispatcherReads : public CatalogueReaders {};
class AskingAgainReads : public CatalogueReaders {};

// Every frame that the catalogue has the dispatcher read is acted on: it
// returns what came, answers, or ends the run; the others are passed over.
TEST_P(DispatcherReads, WhatTheCatalogueHasItRead) {
    const FrameKind& kind = GetParam();
    bool ended = false;
    PollResult result = PollResult::NothingToDo;
    try {
        result = actOnMessage();
    } catch (const GameExit&) {
        ended = true;
    }
    const bool actedOn = ended || result != PollResult::NothingToDo || !machine.takeSent().empty();
    EXPECT_EQ(actedOn, kind.readBy == ReadBy::Dispatcher) << shown(std::string(rxBuffer));
}

// Asking again takes exactly the frames the catalogue gives it, and leaves
// the game's own to the dispatcher.
TEST_P(AskingAgainReads, WhatTheCatalogueHasItRead) {
    const FrameKind& kind = GetParam();
    installLineExtension(&extension);
    turnOrder.heardPeer = true;
    std::optional<PollResult> taken;
    ASSERT_NO_THROW(taken = extension.actOn(rxBuffer));
    EXPECT_EQ(taken.has_value(), kind.readBy == ReadBy::AskingAgain)
        << shown(std::string(rxBuffer));
}

// Every frame but those of asking again's own: it takes them before the
// dispatcher looks, and without it installed no station sends them.
std::vector<FrameKind> framesNotOnlyForAskingAgain() {
    std::vector<FrameKind> kinds;
    for (const FrameKind& kind : kFrames) {
        if (kind.readBy != ReadBy::AskingAgain) kinds.push_back(kind);
    }
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(Frames, DispatcherReads,
                         ::testing::ValuesIn(framesNotOnlyForAskingAgain()), KindName{});
INSTANTIATE_TEST_SUITE_P(Frames, AskingAgainReads, ::testing::ValuesIn(kFrames), KindName{});

// The dispatcher looks for the chat keyword first, so that whatever a
// player types, every other keyword of the catalogue included, stays chat.
TEST(CatalogueKeywords, AChatLineHoldingEveryOtherKeywordStaysChat) {
    FakeMachine machine;
    machine.enterGraphics();
    myTurn = 1;
    turnPhase = TurnPhase::Receiving;
    std::string line;
    for (const FrameKind& kind : kFrames) {
        if (kind.keyword.empty() || kind.keyword == kChatKeyword) continue;
        if (kind.keyword.find(kSeparator) != std::string_view::npos) continue;
        line += std::string(kind.keyword) + " ";
    }
    const std::string text = kChatPrefix + line;
    std::snprintf(rxBuffer, sizeof rxBuffer, "%s#%s#", text.c_str(), text.c_str());
    PollResult result = PollResult::NothingToDo;
    ASSERT_NO_THROW(result = actOnMessage());
    EXPECT_EQ(result, PollResult::GotChat);
    EXPECT_EQ(machine.takeSent(), "") << "a chat line gets no answer";
    EXPECT_EQ(myTurn, 1);
    EXPECT_EQ(shotIndex, 0);
    EXPECT_FALSE(turnOrder.heardPeer);
    resetTurnOrder();
}

// --- no text of the line outside the catalogue --------------------------------

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The string literals of a C++ source, comments left out.
std::vector<std::string> stringLiterals(const std::string& source) {
    std::vector<std::string> literals;
    std::size_t i = 0;
    while (i < source.size()) {
        const bool afterName = i > 0 && isNameCharacter(source[i - 1]);
        if (source.compare(i, 2, "R\"") == 0 && !afterName) {
            // R"delimiter(text)delimiter"
            const std::size_t open = source.find('(', i);
            if (open == std::string::npos) break;
            const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = source.find(close, open);
            if (end == std::string::npos) break;
            literals.push_back(source.substr(open + 1, end - open - 1));
            i = end + close.size();
        } else if (source[i] == '\'' && afterName) {
            ++i;  // a digit separator: 0x5a17'0bad
        } else if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            if (i == std::string::npos) break;
        } else if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (source[i] == '"' || source[i] == '\'') {
            const char quote = source[i];
            std::string literal;
            for (++i; i < source.size() && source[i] != quote; ++i) {
                if (source[i] == '\\' && i + 1 < source.size()) literal += source[i++];
                literal += source[i];
            }
            ++i;
            if (quote == '"') literals.push_back(literal);
        } else {
            ++i;
        }
    }
    return literals;
}

// Whether a literal reads as a text of the line: it begins (past a number
// and blanks) with a keyword that ends there, or goes on with a blank, a
// field, or a column letter and what may follow one.
bool writesWireText(const std::string& literal, std::string_view keyword) {
    std::size_t start = literal.find_first_not_of("0123456789 ");
    if (literal.compare(0, 2, "%u") == 0) start = literal.find_first_not_of(' ', 2);
    if (start == std::string::npos || literal.compare(start, keyword.size(), keyword) != 0) {
        return false;
    }
    const std::string after = literal.substr(start + keyword.size());
    auto fieldFollows = [](const std::string& rest) {
        return rest.empty() || rest[0] == ' ' || rest[0] == '%' ||
               std::isdigit(static_cast<unsigned char>(rest[0]));
    };
    if (fieldFollows(after)) return true;
    return after[0] >= kFirstColumnLetter && after[0] < kFirstColumnLetter + 10 &&
           fieldFollows(after.substr(1));
}

TEST(CatalogueSources, NoOtherSourceOfTheGameWritesATextOfTheLine) {
    std::set<std::string> keywords;
    for (const FrameKind& kind : kFrames) {
        if (!kind.keyword.empty() && std::isalpha(static_cast<unsigned char>(kind.keyword[0]))) {
            keywords.emplace(kind.keyword);
        }
    }
    for (const std::string_view word : kReadyWords) keywords.emplace(word);
    int files = 0;
    for (const char* layer :
         {"screen", "board", "link", "game", "asking_again", "player", "platform"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sourcePath(layer))) {
            const std::filesystem::path& path = entry.path();
            if (path.extension() != ".h" && path.extension() != ".cpp") continue;
            if (path.filename() == "catalogue.h") continue;
            ++files;
            // The font draws its glyphs as rows of '#'; they never go on the line.
            const bool font = path.filename() == "font8x8.cpp";
            for (const std::string& literal : stringLiterals(readFile(path.string()))) {
                const bool synchronisation =
                    literal.size() >= lengthOf(kSyncHeard) &&
                    literal.find_first_not_of(kSeparator) == std::string::npos;
                EXPECT_FALSE(synchronisation && !font)
                    << path.lexically_relative(SALVO_SOURCE_DIR).string() << " writes \"" << literal
                    << "\" itself: its text belongs in link/catalogue.h";
                for (const std::string& keyword : keywords) {
                    EXPECT_FALSE(writesWireText(literal, keyword))
                        << path.lexically_relative(SALVO_SOURCE_DIR).string() << " writes \""
                        << literal << "\" itself: its text belongs in link/catalogue.h";
                }
            }
        }
    }
    EXPECT_GT(files, 50) << "the sources were not found";
}

// The scan above must see what it is for, and pass over what it is not.
struct Literal {
    const char* name;
    std::string literal;
    const char* keyword;
    bool wire;
};

class CatalogueLiterals : public ::testing::TestWithParam<Literal> {};

TEST_P(CatalogueLiterals, AreToldApart) {
    const Literal& c = GetParam();
    EXPECT_EQ(writesWireText(c.literal, c.keyword), c.wire);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueLiterals,
    ::testing::Values(Literal{"BareKeyword", "TIRO", "TIRO", true},
                      Literal{"KeywordAndField", "TIRO%c%c", "TIRO", true},
                      Literal{"KeywordAndCell", "TIROA0", "TIRO", true},
                      Literal{"KeywordAndColumn", "PEEKC", "PEEK", true},
                      Literal{"KeywordAndBlank", "COMP Acertou", "COMP", true},
                      Literal{"BehindANumber", "%u MENSAGE %s", "MENSAGE", true},
                      Literal{"BehindABlank", " MENSAGE ", "MENSAGE", true},
                      Literal{"ReadyWithClaims", "READY 1 5 0", "READY", true},
                      Literal{"InsideASentence", "ENVIAR TIRO %d", "TIRO", false},
                      Literal{"LongerWord", "COMPUTADORES", "COMP", false},
                      Literal{"LongerWordWithAColumnLetter", "ESCAPE", "ESC", false},
                      Literal{"InsideAName", "SALVO_PORT", "ALVO", false}),
    CaseName{});

}  // namespace
