/*
 * Types scripted keys into composeMessage() and editLine() on a fake machine, then checks the
 * bytes sent, the log and the pixels of the line being typed. Keys queued with type() are read
 * first. A step queued with whenWaiting() runs once they are used up and then supplies further
 * keys, so the screen can be inspected halfway through a line. The last keys a test supplies have
 * to include Enter, because that is what ends the typing.
 */
#include "screen/chat_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/chat_message.h"
#include "game/game_state.h"
#include "game/turn_order.h"
#include "link/catalogue.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/message_panel.h"
#include "screen/surfaces.h"
#include "testing/fakes.h"
#include "tests/support/prompted_game_test.h"
#include "tests/support/prompted_keyboard.h"
#include "tests/support/test_cases.h"

namespace {

// Top left pixel of the typed line. Its rows, 470 to 477, overlap those of the bottom log line,
// 466 to 473, at the same left edge, so the tests tell the two apart by colour: 10 and 4 while
// typing, 14 once logged.
constexpr int kLineX = 53;
constexpr int kLineY = 470;
constexpr int kGlyphPixels = 8;

class ChatEntryTest : public PromptedGameTest {
  protected:
    // How many pixels of `colour` the 8-pixel-high band at (left, y) holds,
    // `cells` glyph cells wide.
    static int pixelsOf(int colour, int left, int y, int cells) {
        // Both ranges leave out their end, so one cell at (77, 470) covers x 77 to 84 and y 470 to
        // 477, and a solid block counts 64.
        int count = 0;
        for (int row = y; row < y + kGlyphPixels; ++row) {
            for (int x = left; x < left + cells * kGlyphPixels; ++x) {
                if (screenBuffer().at(x, row) == colour) ++count;
            }
        }
        return count;
    }
};

// --- what is typed, sent and logged ------------------------------------------

struct Typing {
    const char* name;
    std::string keys;
    std::string line;  // what is logged and sent behind "MENSAGE "
};

class ChatEntryTyping : public ChatEntryTest, public ::testing::WithParamInterface<Typing> {};

TEST_P(ChatEntryTyping, SendsAndLogsTheLine) {
    const Typing& c = GetParam();
    machine.keyboard.type(c.keys);
    composeMessage();
    // A plain frame carries its text twice: "ola" goes out as "MENSAGE ola#MENSAGE ola#*".
    EXPECT_EQ(machine.takeSent(), plainFrame("MENSAGE " + c.line));
    const LogLine& newest = MessageLog[kLogLines - 1];
    EXPECT_EQ(std::string(newest.text), "<ME> " + c.line);
    EXPECT_EQ(newest.colour, 14);
    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_TRUE(machine.keyboard.keys.empty()) << "every key up to Enter is read";
}

// 26 + 26 + 8 characters, five more than a line keeps. The first 55 end in "012"; one backspace
// there drops the '2', and a typed Z then makes it "01Z".
const std::string kSixty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567";

// Rows with a zero byte go through bytesOf because a plain literal would end there. A zero
// announces an extended key whose next byte is taken as a character: 72 gives 'H' and 80 gives
// 'P', while 15 lies below the blank and is dropped. '#' separates the two copies in a frame, so
// the line is cut at the first one.
INSTANTIATE_TEST_SUITE_P(
    Keys, ChatEntryTyping,
    ::testing::Values(
        Typing{"EnterAtOnce", "\r", ""}, Typing{"PlainWord", "ola\r", "ola"},
        Typing{"BlanksAndPunctuation", "a b, c!?\r", "a b, c!?"},
        Typing{"BackspaceOnEmptyLine", "\b\b\bok\r", "ok"},
        Typing{"BackspaceRemovesTheLastCharacter", "abc\b\bd\r", "ad"},
        Typing{"BackspaceEverythingAway", "ab\b\b\b\r", ""},
        Typing{"ReservedBytesRefused", "a*b$c&d\r", "abcd"},
        Typing{"HashEndsTheLine", "ab#cd\r", "ab"}, Typing{"HashFirst", "#cd\r", ""},
        Typing{"ControlBytesIgnored", bytesOf({'a', 27, 9, 1, 31, 10, 'b', 13}), "ab"},
        Typing{"HighBytesIgnored", bytesOf({'a', 200, 128, 255, 0xA0, 'b', 13}), "ab"},
        Typing{"DeleteByteIsAppended", bytesOf({'a', 127, 13}), "a\x7F"},
        Typing{"ExtendedKeyGivesItsScanCode", bytesOf({'a', 0, 72, 0, 80, 13}), "aHP"},
        Typing{"ExtendedKeyBelowBlankGivesNothing", bytesOf({'a', 0, 15, 13}), "a"},
        Typing{"SixtyCharactersKeepFiftyFive", kSixty + "\r", kSixty.substr(0, 55)},
        Typing{"BackspaceAtTheLimitMakesRoom", kSixty + "\bZ\r", kSixty.substr(0, 54) + "Z"},
        Typing{"FormatDirectivesStayLiteral", "%s%n%d\r", "%s%n%d"}),
    CaseName{});

TEST_F(ChatEntryTest, EmptyLineLogsThePrefixAndOneBlank) {
    machine.keyboard.type("\r");
    composeMessage();
    EXPECT_EQ(logLines(), std::vector<std::string>{"log 14 <ME> "});
    EXPECT_EQ(machine.takeSent(), "MENSAGE #MENSAGE #*");
}

// Text left over from the first line would make the second frame carry "firstx".
TEST_F(ChatEntryTest, EveryChatLineStartsEmpty) {
    machine.keyboard.type("first\r");
    composeMessage();
    machine.keyboard.type("x\r");
    composeMessage();
    EXPECT_EQ(machine.takeSent(), plainFrame("MENSAGE first") + plainFrame("MENSAGE x"));
}

TEST_F(ChatEntryTest, LineOfTheLongestLengthFitsTheOtherStationsLog) {
    EXPECT_EQ(kChatMaxChars, 55);
    // 8 + 55 = 63 characters, which leaves one byte of the log's text for the terminator.
    EXPECT_EQ(static_cast<int>(std::strlen("<other> ")) + kChatMaxChars, kLogTextBytes - 1);
}

TEST_F(ChatEntryTest, EditLineWritesNothingPastTheLongestLine) {
    // Room for 55 characters, the terminator and 8 guard bytes. The guards hold '!', which is
    // never typed here, so a write past the end shows.
    char buffer[kChatMaxChars + 1 + 8];
    std::memset(buffer, '!', sizeof buffer);
    buffer[0] = '\0';
    machine.keyboard.type(std::string(80, 'q') + "\r");
    editLine(100, 200, buffer, kReservedInTexts);
    EXPECT_EQ(std::string(buffer), std::string(kChatMaxChars, 'q'));
    for (std::size_t i = kChatMaxChars + 1; i < sizeof buffer; ++i) {
        EXPECT_EQ(buffer[i], '!') << "byte " << i;
    }
    EXPECT_EQ(machine.takeSent(), "") << "editLine only edits";
    EXPECT_TRUE(logLines().empty());
}

// --- while typing -----------------------------------------------------------

TEST_F(ChatEntryTest, ChatArrivingWhileTypingIsLoggedAndTheTypedLineStillGoesWhole) {
    // Two lines in a row: the wait for the next key serves the line until
    // a key comes, not just once.
    station().deliver(plainFrame("MENSAGE ola de la") + plainFrame("MENSAGE tudo bem?"));
    machine.keyboard.type("ab");
    whenWaiting([] {}, "cd\r");
    composeMessage();
    // The own line is logged at Enter, hence after both lines that came in meanwhile.
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"log 10 <other> ola de la", "log 10 <other> tudo bem?",
                                        "log 14 <ME> abcd"}));
    EXPECT_EQ(machine.takeSent(), plainFrame("MENSAGE abcd"));
}

TEST_F(ChatEntryTest, ShotArrivingWhileTypingIsAnsweredAndTheLineGoesOn) {
    turnPhase = TurnPhase::Receiving;  // a chat line typed while receiving
    station().deliver(plainFrame("TIROB2"));
    machine.keyboard.type("x");
    whenWaiting([] {}, "y\r");
    composeMessage();
    // Column letters count from A as 0, so B2 is cell (1, 2).
    EXPECT_EQ(ownBoard.get(1, 2), CELL_SPLASH);
    // The answer to the shot is a single raw byte, sent during the typing and therefore ahead of
    // the chat frame.
    EXPECT_EQ(machine.takeSent(),
              std::string(1, static_cast<char>(CELL_MISS)) + plainFrame("MENSAGE xy"));
}

TEST_F(ChatEntryTest, LineIsDrawnLightGreenWithARedBlockBehindIt) {
    // Starting at -1 makes the checks below fail if the waiting step never runs.
    int greenInText = -1;
    int redInBlock = -1;
    int strayColours = -1;
    machine.keyboard.type("hi#");
    whenWaiting(
        [&] {
            greenInText = pixelsOf(10, kLineX, kLineY, 3);
            redInBlock = pixelsOf(4, kLineX + 3 * kGlyphPixels, kLineY, 1);
            // "hi#" fills three cells, x 53 to 76, and the block takes 77 to 84. Green is looked
            // for on the block and one cell past it, red on the text and in the cell after the
            // block.
            strayColours = pixelsOf(10, kLineX + 3 * kGlyphPixels, kLineY, 2) +
                           pixelsOf(4, kLineX, kLineY, 3) +
                           pixelsOf(4, kLineX + 4 * kGlyphPixels, kLineY, 1);
        },
        "\r");
    composeMessage();
    EXPECT_GT(greenInText, 10) << "the typed text, '#' included, in light green";
    EXPECT_EQ(redInBlock, kGlyphPixels * kGlyphPixels) << "a full red block right behind it";
    EXPECT_EQ(strayColours, 0) << "no green on the block, no red on the text or past the block";
    EXPECT_EQ(pixelsOf(10, kLineX, kLineY, 5), 0) << "after Enter no green of the line is left";
    EXPECT_EQ(pixelsOf(4, kLineX, kLineY, 5), 0) << "after Enter no red of the line is left";
    // The '#' is drawn while typing but cut from what is sent.
    EXPECT_EQ(machine.takeSent(), plainFrame("MENSAGE hi"));
}

TEST_F(ChatEntryTest, EachGlyphShowsInItsOwnCell) {
    std::vector<int> greenPerCell;
    machine.keyboard.type("WWW");
    whenWaiting(
        [&] {
            for (int cell = 0; cell < 3; ++cell) {
                greenPerCell.push_back(pixelsOf(10, kLineX + cell * kGlyphPixels, kLineY, 1));
            }
        },
        "\r");
    composeMessage();
    // Stops here if the step never ran, since the checks below index the vector.
    ASSERT_EQ(greenPerCell.size(), 3u);
    EXPECT_GT(greenPerCell[0], 0);
    // The same letter three times must give equal counts; a glyph overlapped or clipped by its
    // neighbour would change one.
    EXPECT_EQ(greenPerCell[1], greenPerCell[0]);
    EXPECT_EQ(greenPerCell[2], greenPerCell[0]);
}

TEST_F(ChatEntryTest, EmptyLineShowsOnlyTheBlockAtTheStart) {
    int redInFirstCell = -1;
    int greenAnywhere = -1;
    // No key is queued before this, so the step sees the line before anything is typed.
    whenWaiting(
        [&] {
            redInFirstCell = pixelsOf(4, kLineX, kLineY, 1);
            greenAnywhere = pixelsOf(10, kLineX, kLineY, 4);
        },
        "\r");
    composeMessage();
    EXPECT_EQ(redInFirstCell, kGlyphPixels * kGlyphPixels);
    EXPECT_EQ(greenAnywhere, 0);
}

TEST_F(ChatEntryTest, IgnoredKeyRedrawsTheLineUnchanged) {
    int greenBefore = -1;
    int greenAfterIgnoredKey = -1;
    int redAfterIgnoredKey = -1;
    machine.keyboard.type("ab");
    // Waiting steps run in the order queued: this one sees "ab" and then supplies the ignored
    // Escape, and the next sees the redraw after it.
    whenWaiting([&] { greenBefore = pixelsOf(10, kLineX, kLineY, 2); }, "\x1B");
    whenWaiting(
        [&] {
            greenAfterIgnoredKey = pixelsOf(10, kLineX, kLineY, 2);
            redAfterIgnoredKey = pixelsOf(4, kLineX + 2 * kGlyphPixels, kLineY, 1);
        },
        "\r");
    composeMessage();
    EXPECT_GT(greenBefore, 0);
    EXPECT_EQ(greenAfterIgnoredKey, greenBefore);
    EXPECT_EQ(redAfterIgnoredKey, kGlyphPixels * kGlyphPixels);
    EXPECT_EQ(machine.takeSent(), plainFrame("MENSAGE ab"));
}

TEST_F(ChatEntryTest, PanelShowsTheNewEntryAfterEnter) {
    machine.keyboard.type("ok\r");
    composeMessage();
    // The bottom log line starts at (53, 466); "<ME> ok" is drawn in yellow.
    EXPECT_GT(pixelsOf(14, kLineX, 466, 7), 0);
    // One pixel left of where the log text starts, so no glyph of the log covers it.
    EXPECT_EQ(screenBuffer().at(52, 322), 8) << "the panel was repainted";
}

}  // namespace
