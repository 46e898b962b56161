#include "screen/transcript.h"

#include <gtest/gtest.h>

#include "screen/console.h"
#include "testing/fakes.h"
#include "testing/test_cases.h"

namespace {

struct TextCase {
    const char* name;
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

INSTANTIATE_TEST_SUITE_P(Lines, TranscriptText,
                         ::testing::Values(TextCase{"Plain", "<CPU> LET THE GAME BEGIN",
                                                    "log 10 <CPU> LET THE GAME BEGIN"},
                                           TextCase{"EmptyKeepsItsSpace", "", "log 10 "},
                                           TextCase{"Accents", "coloca\x87\x84o est\xA0 voc\x88",
                                                    "log 10 colocação está você"},
                                           TextCase{"ControlBytes",
                                                    "a\x01"
                                                    "b\x1B"
                                                    "c\x7F",
                                                    "log 10 a\\x01b\\x1Bc\\x7F"},
                                           TextCase{"Backslash", "a\\b", "log 10 a\\\\b"},
                                           TextCase{"FullBlock", "\xDB", "log 10 \xE2\x96\x88"}),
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
    ASSERT_EQ(machine.transcript.lines.size(), 2u);
    EXPECT_EQ(machine.transcript.lines[0], "tone 1500 150");
    EXPECT_EQ(machine.transcript.lines[1], "tone 500 300");
    EXPECT_EQ(machine.speaker.calls, (std::vector<int>{1500, 500, 0, 0}));
    EXPECT_EQ(machine.clock.nowMs(), 1000u + 490u);
}

}  // namespace
