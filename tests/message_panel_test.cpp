// The message panel: the log of the last 14 entries and its picture.

#include "screen/message_panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "screen/font.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "testing/fakes.h"
#include "tests/support/test_cases.h"

namespace {

// Whatever was on the screen before the panel is drawn.
constexpr std::uint8_t kBackdrop = 5;

struct ShownLine {
    int colour;
    std::string text;
};

// The panel as it must look: two outlines (the red one on top), the
// dark-grey bar, and each line's glyphs from (53, 323 + 11 i).
class ExpectedScreen {
  public:
    // Starting from the backdrop makes every pixel the panel leaves alone part of the comparison.
    ExpectedScreen() { std::memset(frame_->pixels, kBackdrop, sizeof frame_->pixels); }

    // The order counts: the colour 4 outline goes over the colour 12 one where they cross, then
    // the bar fills the inside, then the text. Call it once per object, since earlier text is
    // covered only by the bar.
    void panel(const std::vector<ShownLine>& lines) {
        outline(50, 320, 638, 478, 12);
        outline(51, 321, 639, 479, 4);
        for (int y = 322; y <= 477; ++y) {
            for (int x = 52; x <= 637; ++x) set(x, y, 8);
        }
        // Lines are given newest last and fill the panel from its bottom.
        const int firstRow = kLogLines - static_cast<int>(lines.size());
        // With two lines firstRow is 12, so they start at y = 455 and 466. More than kLogLines
        // lines would give a negative row and land above the panel.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text(53, 323 + 11 * (firstRow + static_cast<int>(i)), lines[i]);
        }
    }

    const Framebuffer& frame() const { return *frame_; }

  private:
    // Only the low four bits select a colour, so a logged 0x103 is expected as 3. Coordinates are
    // not checked; a 63-character line ends at column 556, well inside the frame.
    void set(int x, int y, int colour) {
        frame_->pixels[y][x] = static_cast<std::uint8_t>(colour & 0x0F);
    }
    void outline(int left, int top, int right, int bottom, int colour) {
        for (int x = left; x <= right; ++x) {
            set(x, top, colour);
            set(x, bottom, colour);
        }
        for (int y = top; y <= bottom; ++y) {
            set(left, y, colour);
            set(right, y, colour);
        }
    }
    void text(int x, int y, const ShownLine& line) {
        // Unsigned, so that codes above 127 pick their own glyph. Only lit pixels are set, which
        // leaves the bar showing between the strokes.
        for (unsigned char code : line.text) {
            const std::uint8_t* rows = glyphRows(code);
            for (int row = 0; row < kGlyphSize; ++row) {
                for (int column = 0; column < kGlyphSize; ++column) {
                    if (rows[row] & (0x80 >> column)) set(x + column, y + row, line.colour);
                }
            }
            x += kGlyphSize;
        }
    }

    // Held on the heap because a whole 640 by 480 picture is large for a test's stack, and one
    // test builds an expected screen for each entry.
    std::unique_ptr<Framebuffer> frame_ = std::make_unique<Framebuffer>();
};

class MessagePanel : public ::testing::Test {
  protected:
    // The fill needs graphics mode to be on already. It covers the whole screen, so anything the
    // panel paints outside its area shows up as a difference.
    void SetUp() override {
        machine.enterGraphics();
        setfillstyle(SOLID_FILL, kBackdrop);
        bar(0, 0, 639, 479);
    }

    // Logs a copy, so that fixed texts can be passed.
    void log(const char* prefix, const std::string& text, int colour) {
        // logMessage writes a zero into the text it is given, so it needs a writable buffer with
        // its own terminator.
        std::vector<char> copy(text.begin(), text.end());
        copy.push_back('\0');
        logMessage(prefix, copy.data(), colour);
    }

    // The assertion leaves only this helper, at the first wrong pixel; the calling test goes on
    // with its next checks.
    static void expectScreen(const ExpectedScreen& expected) {
        const Framebuffer& screen = screenBuffer();
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                ASSERT_EQ(screen.at(x, y), expected.frame().at(x, y)) << "pixel " << x << "," << y;
            }
        }
    }

    FakeMachine machine;
};

TEST_F(MessagePanel, AnEmptyLogShowsOnlyTheOutlinesAndTheBackground) {
    drawMessagePanel();
    ExpectedScreen expected;
    expected.panel({});
    expectScreen(expected);
    const Framebuffer& screen = screenBuffer();
    EXPECT_EQ(screen.at(638, 321), 4) << "red on top where the outlines cross";
    EXPECT_EQ(screen.at(51, 478), 4) << "red on top where the outlines cross";
    EXPECT_EQ(screen.at(50, 320), 12);
    EXPECT_EQ(screen.at(639, 320), kBackdrop) << "no outline reaches this corner";
    EXPECT_EQ(screen.at(50, 479), kBackdrop) << "no outline reaches this corner";
}

// Sixteen entries are two more than the log holds, so entries 1 and 2 drop out and entry 3 ends on
// the top row. The picture and the log are checked after each step, both while the panel fills and
// once it scrolls.
TEST_F(MessagePanel, EntriesFillThePanelFromTheBottomAndTheOldestLeaves) {
    std::vector<ShownLine> shown;
    for (int entry = 1; entry <= 16; ++entry) {
        // Runs from 1 to 15 and never gives 0, the colour of a row not yet used: entry 1 gets 2,
        // entry 14 gets 15, entry 15 gets 1.
        const int colour = entry % 15 + 1;
        const std::string text = "entry " + std::to_string(entry);
        log("<CPU>", text, colour);
        shown.push_back({colour, "<CPU> " + text});
        if (shown.size() > kLogLines) shown.erase(shown.begin());
        drawMessagePanel();

        SCOPED_TRACE("after entry " + std::to_string(entry));
        ExpectedScreen expected;
        expected.panel(shown);
        expectScreen(expected);
        // After three entries this is 11: rows 0 to 10 are still untouched and rows 11 to 13 hold
        // the entries, oldest first.
        const int firstRow = kLogLines - static_cast<int>(shown.size());
        for (int row = 0; row < kLogLines; ++row) {
            if (row < firstRow) {
                EXPECT_EQ(MessageLog[row].colour, 0);
                EXPECT_STREQ(MessageLog[row].text, "");
            } else {
                EXPECT_EQ(MessageLog[row].colour, shown[row - firstRow].colour);
                EXPECT_EQ(MessageLog[row].text, shown[row - firstRow].text);
            }
        }
    }
    EXPECT_STREQ(MessageLog[0].text, "<CPU> entry 3");
}

// The last of 14 rows starts at 323 + 11 * 13 = 466 and its glyphs are 8 pixels high. The sixth
// cell covers columns 93 to 100.
TEST_F(MessagePanel, TheFirstEntryIsDrawnOnRows466To473FromColumn53) {
    log("<ME>", "\xDB", 14);  // a full block: every pixel of its cell lit
    drawMessagePanel();
    const Framebuffer& screen = screenBuffer();
    // "<ME> " is five cells; the block is the sixth.
    for (int y = 466; y <= 473; ++y) {
        for (int x = 53 + 5 * 8; x < 53 + 6 * 8; ++x)
            EXPECT_EQ(screen.at(x, y), 14) << x << "," << y;
    }
    for (int x = 53 + 5 * 8; x < 53 + 6 * 8; ++x) {
        // Lines are 11 pixels apart but glyphs only 8 high, so the rows just above and below the
        // block must keep the bar's colour.
        EXPECT_EQ(screen.at(x, 465), 8);
        EXPECT_EQ(screen.at(x, 474), 8);
    }
}

struct EntryCase {
    const char* name;
    const char* prefix;
    std::string text;
    int colour;
    std::string entry;       // the line as logged
    std::string callerText;  // the caller's string afterwards, up to its zero
    // The colour is written as stored, so 0x103 appears as 3, and code page 860 letters appear as
    // UTF-8.
    std::string transcript;
};

// Must stay above kEntryCases: objects in one source file are constructed in order of definition,
// and the table copies this string.
const std::string kReport = "COMP Acertou num barco de 3 canos.";

// A logged line holds 63 characters, prefix and space included. "<ME> " takes 5 and leaves 58 for
// the text; "<other> " takes 8 and leaves 55. The cut to that length affects only the log, while a
// '#' shortens the caller's text even at position 70, beyond what the line can show.
const EntryCase kEntryCases[] = {
    {"PrefixSpaceText", "<ME>", "ola", 14, "<ME> ola", "ola", "log 14 <ME> ola"},
    {"CutAtTheFirstHash", "<other>", "AB#CD#", 10, "<other> AB", "AB", "log 10 <other> AB"},
    {"ReceivedFrameShowsOneCopy", "<CPU>", kReport + "#" + kReport + "#", 4, "<CPU> " + kReport,
     kReport, "log 4 <CPU> " + kReport},
    {"TextStartingWithHash", "<CPU>", "#AFUN", 12, "<CPU> ", "", "log 12 <CPU> "},
    {"EmptyText", "<ME>", "", 14, "<ME> ", "", "log 14 <ME> "},
    {"ExactlyALine", "<ME>", std::string(58, 'a'), 14, "<ME> " + std::string(58, 'a'),
     std::string(58, 'a'), "log 14 <ME> " + std::string(58, 'a')},
    {"OneByteTooLong", "<ME>", std::string(59, 'b'), 14, "<ME> " + std::string(58, 'b'),
     std::string(59, 'b'), "log 14 <ME> " + std::string(58, 'b')},
    {"FarTooLong", "<other>", std::string(300, 'c'), 10, "<other> " + std::string(55, 'c'),
     std::string(300, 'c'), "log 10 <other> " + std::string(55, 'c')},
    {"HashBehindTheCut", "<ME>", std::string(70, 'd') + "#x", 14, "<ME> " + std::string(58, 'd'),
     std::string(70, 'd'), "log 14 <ME> " + std::string(58, 'd')},
    {"OnlyTheLowByteOfTheColour", "<CPU>", "LET THE GAME BEGIN", 0x103, "<CPU> LET THE GAME BEGIN",
     "LET THE GAME BEGIN", "log 3 <CPU> LET THE GAME BEGIN"},
    {"CodePage860Text", "<CPU>", "O outro jogador est\xA0 preparado!!!", 15,
     "<CPU> O outro jogador est\xA0 preparado!!!", "O outro jogador est\xA0 preparado!!!",
     "log 15 <CPU> O outro jogador está preparado!!!"},
};

class MessagePanelEntry : public MessagePanel, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(MessagePanelEntry, IsPrefixSpaceAndTextCutToALine) {
    const EntryCase& logged = GetParam();
    log("<CPU>", "previous", 9);
    // A copy, because the next entry moves this one up a row and a reference would then show the
    // new entry.
    const LogLine previous = MessageLog[kLogLines - 1];

    std::vector<char> text(logged.text.begin(), logged.text.end());
    text.push_back('\0');
    const std::vector<char> before = text;
    logMessage(logged.prefix, text.data(), logged.colour);

    const LogLine& newest = MessageLog[kLogLines - 1];
    // The log keeps the low byte, while the screen uses only four bits of it.
    EXPECT_EQ(newest.colour, logged.colour & 0xFF);
    EXPECT_EQ(newest.text, logged.entry);
    EXPECT_LE(std::strlen(newest.text), 63u);
    EXPECT_TRUE(machine.transcript.has(logged.transcript)) << machine.transcript.lines.back();

    // The caller's string is cut in place at its first '#', nothing else changes.
    EXPECT_EQ(std::string(text.data()), logged.callerText);
    std::vector<char> expectedText = before;
    // For "AB#CD#" this puts a zero at index 2 and leaves "CD#" behind it. Without a '#' the index
    // is that of the terminator, so nothing changes. Comparing whole buffers also catches writes
    // after the cut.
    expectedText[logged.callerText.size()] = '\0';
    EXPECT_EQ(text, expectedText);

    // The line above holds the entry before, whole.
    EXPECT_EQ(MessageLog[kLogLines - 2].colour, previous.colour);
    EXPECT_STREQ(MessageLog[kLogLines - 2].text, previous.text);

    drawMessagePanel();
    ExpectedScreen expected;
    expected.panel({{9, "<CPU> previous"}, {logged.colour, logged.entry}});
    expectScreen(expected);
}

INSTANTIATE_TEST_SUITE_P(Entries, MessagePanelEntry, ::testing::ValuesIn(kEntryCases), CaseName{});

// The prefix alone uses up all 63 characters, so neither the space nor any of the text is left.
TEST_F(MessagePanel, ALongPrefixIsCutToALineToo) {
    const std::string prefix(100, 'P');
    char text[] = "tail";
    logMessage(prefix.c_str(), text, 7);
    EXPECT_EQ(MessageLog[kLogLines - 1].text, std::string(63, 'P'));
}

// Logging changes only the log; the entry reaches the screen at the next drawMessagePanel, so
// callers have to draw after they log.
TEST_F(MessagePanel, LoggingDrawsNothing) {
    const auto before = std::make_unique<Framebuffer>(screenBuffer());
    log("<ME>", "ola", 14);
    EXPECT_EQ(std::memcmp(before->pixels, screenBuffer().pixels, sizeof before->pixels), 0);
}

TEST_F(MessagePanel, ClearedLinesAreEmptyButKeepTheirColours) {
    log("<CPU>", "one", 3);
    log("<ME>", "two", 14);
    log("<other>", "three", 10);
    clearMessageLog();

    // Three entries fill the last rows, 11 to 13, oldest first; clearing empties their texts and
    // leaves these colours.
    const int colours[kLogLines] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 14, 10};
    for (int row = 0; row < kLogLines; ++row) {
        EXPECT_EQ(MessageLog[row].colour, colours[row]) << row;
        EXPECT_STREQ(MessageLog[row].text, "") << row;
    }
    drawMessagePanel();
    {
        // A leftover colour is invisible, since an empty text has no glyph to draw with it.
        ExpectedScreen expected;
        expected.panel({});
        expectScreen(expected);
    }

    log("<CPU>", "four", 15);
    for (int row = 0; row < kLogLines - 1; ++row) {
        // The new entry moves the rows up by one, old colours included: 3, 14 and 10 are now in
        // rows 10 to 12. The last row is left out of the loop because it holds the new entry.
        EXPECT_EQ(MessageLog[row].colour, row < 10 ? 0 : colours[row + 1]) << row;
        EXPECT_STREQ(MessageLog[row].text, "") << row;
    }
    drawMessagePanel();
    ExpectedScreen expected;
    expected.panel({{15, "<CPU> four"}});
    expectScreen(expected);
}

}  // namespace
