/*
 * Checks the lines that logged text, boards and tones leave in the transcript, each compared as a
 * whole string. Every fixture holds its own FakeMachine, and the calls under test reach its
 * transcript, speaker and clock without being handed them. The line count is asserted before any
 * line is indexed, so a missing line ends the test instead of reading past the end.
 */
#include "screen/transcript.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "screen/console.h"
#include "testing/fakes.h"
#include "tests/support/test_cases.h"

namespace {

struct TextCase {
    // Becomes the test's name through CaseName.
    const char* name;
    // In the screen's own bytes, while the expected line is UTF-8: byte 0x87 goes in and ç comes
    // out.
    const char* text;
    const char* line;
};

class TranscriptText : public ::testing::TestWithParam<TextCase> {
  protected:
    FakeMachine machine;
};

TEST_P(TranscriptText, ConvertsAndEscapes) {
    transcriptLog(10, GetParam().text);
    ASSERT_EQ(machine.transcript.lines.size(), 1u);
    EXPECT_EQ(machine.transcript.lines[0], GetParam().line);
}

// Literals are split after some hex escapes because the escape would otherwise take a following b,
// c or d as another digit. A backslash in the text is doubled, which keeps it distinct from the
// start of an escape such as \x0A.
INSTANTIATE_TEST_SUITE_P(Lines, TranscriptText,
                         ::testing::Values(TextCase{"Plain", "<CPU> LET THE GAME BEGIN",
                                                    "log 10 <CPU> LET THE GAME BEGIN"},
                                           TextCase{"EmptyKeepsItsSpace", "", "log 10 "},
                                           TextCase{"Accents", "coloca\x87\x84o est\xA0 voc\x88",
                                                    "log 10 colocação está você"},
                                           TextCase{"LettersTheCodePageLacks",
                                                    "Gew\x01sser sch\x03n \x02\x04 ma\x0Etre",
                                                    "log 10 Gewässer schön ÄÖ maître"},
                                           TextCase{"ControlBytesThatDrawNoLetter",
                                                    "a\x0A"
                                                    "b\x1B"
                                                    "c\x7F"
                                                    "d\x19",
                                                    "log 10 a\\x0Ab\\x1Bc\\x7Fd\\x19"},
                                           TextCase{"Backslash", "a\\b", "log 10 a\\\\b"},
                                           TextCase{"FullBlock", "\xDB", "log 10 \xE2\x96\x88"}),
                         CaseName{});

struct BoardCase {
    const char* name;
    const char* board;
    std::vector<std::uint8_t> cells;
    const char* line;
};

class TranscriptBoard : public ::testing::TestWithParam<BoardCase> {
  protected:
    FakeMachine machine;
};

TEST_P(TranscriptBoard, WritesOneDigitPerCellInOrder) {
    const BoardCase& c = GetParam();
    transcriptBoard(c.board, c.cells.data(), c.cells.size());
    ASSERT_EQ(machine.transcript.lines.size(), 1u);
    EXPECT_EQ(machine.transcript.lines[0], c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TranscriptBoard,
    ::testing::Values(BoardCase{"EveryColourInLowerCase",
                                "own",
                                {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                "board own 0123456789abcdef"},
                      BoardCase{"OrderKept", "target", {12, 1, 9, 8, 14}, "board target c198e"},
                      BoardCase{"NoCells", "own", {}, "board own "},
                      BoardCase{
                          "WiderValuesKeepTheirPlace", "own", {1, 16, 255, 15}, "board own 1??f"}),
    CaseName{});

class TranscriptTones : public ::testing::Test {
  protected:
    FakeMachine machine;
};

TEST_F(TranscriptTones, AToneIsWrittenWhenItStopsWithTheDelaysUnderIt) {
    sound(1500);
    delay(100);
    delay(50);
    sound(500);
    delay(300);
    nosound();
    delay(40);  // silence is not counted
    nosound();
    // The second sound() ends the first tone, at 100 + 50 ms; the last nosound() finds no tone and
    // adds no line.
    ASSERT_EQ(machine.transcript.lines.size(), 2u);
    EXPECT_EQ(machine.transcript.lines[0], "tone 1500 150");
    EXPECT_EQ(machine.transcript.lines[1], "tone 500 300");
    // Both nosound() calls reach the speaker as 0, even the one that writes nothing.
    EXPECT_EQ(machine.speaker.calls, (std::vector<int>{1500, 500, 0, 0}));
    // The silent 40 ms still passes on the clock: 100 + 50 + 300 + 40 = 490.
    EXPECT_EQ(machine.clock.nowMs(), 1000u + 490u);
}

}  // namespace
