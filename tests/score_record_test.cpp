/*
 * Checks the score record in memory, without touching a file: how results are counted, the exact
 * text the record is written as, how strictly that text is read back, and the mean and summary
 * line drawn from it. Results go through addResult into a ScoreRecord, formatScoreFile turns that
 * into text, and parseScoreFile must give the same record again. The reading cases mostly start
 * from one valid text and spoil a single thing in it. The mean and summary cases set the counts
 * directly, so they do not depend on the counting.
 */
#include "game/score_record.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/score_summary.h"
#include "tests/support/test_cases.h"

namespace {

constexpr Opponent kPerson{OpponentKind::Person, 0};

// Passes the level on unchecked, so that 0 and 9 reach addResult as they are; bringing them into
// range is its job.
constexpr Opponent computer(int level) {
    return Opponent{OpponentKind::Computer, level};
}

// --- results and the file they give ----------------------------------------

struct ResultsCase {
    const char* name;
    std::vector<GameResult> results;
    // The complete text, compared character for character, not a piece to look for.
    const char* file;
};

class RecordOfResults : public ::testing::TestWithParam<ResultsCase> {};

// Checks both directions against the same written text. The reader gets the table's text and not
// the formatter's output, so two mistakes that cancel each other out would still show.
TEST_P(RecordOfResults, GivesTheFileAndReadsBack) {
    const ResultsCase& c = GetParam();
    ScoreRecord record;
    for (const GameResult& result : c.results) addResult(record, result);
    EXPECT_EQ(formatScoreFile(record), c.file);
    ScoreRecord read;
    ASSERT_EQ(parseScoreFile(c.file, read), ScoreFileRead::Read);
    EXPECT_EQ(read, record);
}

// All four opponents have a line in a fixed order, even when no game was played. In the second
// case 50 + 38 + 47 gives win-shots 135, and 38 is the fewest though it came in the middle. In the
// last, level 0 counts as 1 and level 9 as 3, so computer-1 gets a loss and a win in 70, while the
// win with -4 shots adds a win to computer-3 but no shots.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordOfResults,
    ::testing::Values(
        ResultsCase{"NoGame",
                    {},
                    "salvo-scores 1\n"
                    "computer-1 won 0 lost 0 gave-up 0 other-gave-up 0 link-lost 0 "
                    "win-shots 0 fewest-shots 0\n"
                    "computer-2 won 0 lost 0 gave-up 0 other-gave-up 0 link-lost 0 "
                    "win-shots 0 fewest-shots 0\n"
                    "computer-3 won 0 lost 0 gave-up 0 other-gave-up 0 link-lost 0 "
                    "win-shots 0 fewest-shots 0\n"
                    "person won 0 lost 0 gave-up 0 other-gave-up 0 link-lost 0 "
                    "win-shots 0 fewest-shots 0\n"},
        // The fewest is the least win, not the last or the first; the
        // total keeps the mean exact.
        ResultsCase{"WinsKeepFewestAndTotal",
                    {{computer(2), Ending::Won, 50},
                     {computer(2), Ending::Won, 38},
                     {computer(2), Ending::Won, 47}},
                    "salvo-scores 1\n"
                    "computer-1 won 0 lost 0 gave-up 0 other-gave-up 0 link-lost 0 win-shots 0 "
                    "fewest-shots 0\n"
                    "computer-2 won 3 lost 0 gave-up 0 other-gave-up 0 link-lost 0 win-shots 135 "
                    "fewest-shots 38\n"
                    "computer-3 won 0 lost 0 gave-up 0 other-gave-up 0 link-lost 0 win-shots 0 "
                    "fewest-shots 0\n"
                    "person won 0 lost 0 gave-up 0 other-gave-up 0 link-lost 0 win-shots 0 "
                    "fewest-shots 0\n"},
        // Only a win's shots count: a loss or a give-up adds none.
        ResultsCase{"EachEndingHasItsCount",
                    {{kPerson, Ending::Lost, 60},
                     {kPerson, Ending::GaveUp, 12},
                     {kPerson, Ending::PeerGaveUp, 30},
                     {kPerson, Ending::PeerGaveUp, 31},
                     {kPerson, Ending::LinkLost, 5},
                     {kPerson, Ending::Won, 44}},
                    "salvo-scores 1\n"
                    "computer-1 won 0 lost 0 gave-up 0 other-gave-up 0 link-lost 0 win-shots 0 "
                    "fewest-shots 0\n"
                    "computer-2 won 0 lost 0 gave-up 0 other-gave-up 0 link-lost 0 win-shots 0 "
                    "fewest-shots 0\n"
                    "computer-3 won 0 lost 0 gave-up 0 other-gave-up 0 link-lost 0 win-shots 0 "
                    "fewest-shots 0\n"
                    "person won 1 lost 1 gave-up 1 other-gave-up 2 link-lost 1 win-shots 44 "
                    "fewest-shots 44\n"},
        // The other station's words may name any level: the nearest counts.
        // An ending that is none changes nothing; a negative count of shots
        // counts as none.
        ResultsCase{"OpponentsApartAndOddValues",
                    {{computer(0), Ending::Lost, 3},
                     {computer(1), Ending::Won, 70},
                     {computer(3), Ending::Lost, 9},
                     {computer(9), Ending::Won, -4},
                     {computer(2), Ending::None, 40}},
                    "salvo-scores 1\n"
                    "computer-1 won 1 lost 1 gave-up 0 other-gave-up 0 link-lost 0 win-shots 70 "
                    "fewest-shots 70\n"
                    "computer-2 won 0 lost 0 gave-up 0 other-gave-up 0 link-lost 0 win-shots 0 "
                    "fewest-shots 0\n"
                    "computer-3 won 1 lost 1 gave-up 0 other-gave-up 0 link-lost 0 win-shots 0 "
                    "fewest-shots 0\n"
                    "person won 0 lost 0 gave-up 0 other-gave-up 0 link-lost 0 win-shots 0 "
                    "fewest-shots 0\n"}),
    CaseName{});

TEST(RecordOfResults, CountsStopAtTheLargestRatherThanWrap) {
    ScoreRecord record;
    // Both counts start at the limit, so one more win in 50 shots would push each of them over it.
    record.against(OpponentSlot::Person).won = kLargestCount;
    record.against(OpponentSlot::Person).winShots = kLargestCount;
    // Has to be 1 for the text to be readable at the end: with both counts at the limit the mean
    // is 1, and the reader refuses a fewest above the mean.
    record.against(OpponentSlot::Person).fewestShots = 1;
    addResult(record, {kPerson, Ending::Won, 50});
    EXPECT_EQ(record.against(OpponentSlot::Person).won, kLargestCount);
    EXPECT_EQ(record.against(OpponentSlot::Person).winShots, kLargestCount);
    ScoreRecord read;
    // The largest count must also survive the text form: a record that has reached the limit may
    // not turn into a file the reader calls damaged.
    EXPECT_EQ(parseScoreFile(formatScoreFile(record), read), ScoreFileRead::Read);
}

// --- strict reading ------------------------------------------------------------

const std::string kValid =
    "salvo-scores 1\n"
    "computer-1 won 2 lost 1 gave-up 0 other-gave-up 0 link-lost 0 win-shots 91 fewest-shots 40\n"
    "computer-2 won 0 lost 0 gave-up 0 other-gave-up 0 link-lost 0 win-shots 0 fewest-shots 0\n"
    "computer-3 won 0 lost 3 gave-up 1 other-gave-up 0 link-lost 2 win-shots 0 fewest-shots 0\n"
    "person won 0 lost 0 gave-up 0 other-gave-up 1 link-lost 0 win-shots 0 fewest-shots 0\n";

// Works on its own copy and changes the first match only: "lost 3" is found in the computer-3
// line. The piece must occur in the text; if it does not, find gives npos and replace throws, so a
// case that no longer fits kValid fails instead of testing the unchanged text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// The text's lines `first` and `second` (from 0) trade places.
std::string swappedLines(const std::string& text, std::size_t first, std::size_t second) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        // Points just past the line end, so each piece keeps its own '\n' and joining them gives
        // whole lines again. The text must end in a line end: without one, npos + 1 wraps to 0 and
        // the loop would begin again from the start.
        const std::size_t end = text.find('\n', start) + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    // Both numbers must be below the count of lines; nothing checks them.
    std::swap(lines[first], lines[second]);
    std::string joined;
    for (const std::string& line : lines) joined += line;
    return joined;
}

struct ReadCase {
    const char* name;
    std::string text;
    ScoreFileRead read;
};

class ScoreFileText : public ::testing::TestWithParam<ReadCase> {};

// Each text gets one of three answers: read, damaged or newer. Only the first may change the
// record passed in.
TEST_P(ScoreFileText, IsReadOnlyAsWritten) {
    const ReadCase& c = GetParam();
    ScoreRecord record;
    // A count that is not zero, so a reader that cleared the record or filled it halfway before
    // giving up would be noticed.
    record.against(OpponentSlot::Person).lost = 77;  // stays unless the text is read
    const ScoreRecord before = record;
    EXPECT_EQ(parseScoreFile(c.text, record), c.read);
    // A newer version counts as not read as well, and leaves the record alone in the same way.
    if (c.read != ScoreFileRead::Read) {
        EXPECT_EQ(record, before);
    }
}

// Reading accepts just what the formatter writes, so one extra blank, sign or leading zero is
// damage. The nineteen digits would fit in 64 bits and are refused all the same. Counts must also
// agree: 91 shots in 2 wins make a mean of 45.5, so a fewest of 45 is accepted and 46 is not. The
// search text ending in "person" picks out the computer-3 line, which has no win. Texts with zero
// bytes are built with their length, 19 and 6, so they are not cut there.
INSTANTIATE_TEST_SUITE_P(
    Table, ScoreFileText,
    ::testing::Values(
        ReadCase{"AsWritten", kValid, ScoreFileRead::Read},
        ReadCase{"Empty", "", ScoreFileRead::Damaged},
        ReadCase{"VersionLineAlone", "salvo-scores 1\n", ScoreFileRead::Damaged},
        ReadCase{"LastLineEndMissing", kValid.substr(0, kValid.size() - 1), ScoreFileRead::Damaged},
        ReadCase{"LineMissing",
                 replaced(kValid,
                          "computer-2 won 0 lost 0 gave-up 0 other-gave-up "
                          "0 link-lost 0 win-shots 0 fewest-shots 0\n",
                          ""),
                 ScoreFileRead::Damaged},
        ReadCase{"LineAdded", kValid + "person won 0\n", ScoreFileRead::Damaged},
        ReadCase{"BlankLineAtEnd", kValid + "\n", ScoreFileRead::Damaged},
        ReadCase{"LinesInAnotherOrder", swappedLines(kValid, 2, 3), ScoreFileRead::Damaged},
        ReadCase{"VersionLineNotFirst", swappedLines(kValid, 0, 1), ScoreFileRead::Damaged},
        ReadCase{"UnknownCountName", replaced(kValid, "gave-up 1", "quit 1"),
                 ScoreFileRead::Damaged},
        ReadCase{"LeadingZero", replaced(kValid, "lost 3", "lost 03"), ScoreFileRead::Damaged},
        ReadCase{"Sign", replaced(kValid, "lost 3", "lost +3"), ScoreFileRead::Damaged},
        ReadCase{"NotANumber", replaced(kValid, "lost 3", "lost three"), ScoreFileRead::Damaged},
        ReadCase{"NineteenDigits", replaced(kValid, "lost 3", "lost 1000000000000000000"),
                 ScoreFileRead::Damaged},
        ReadCase{"Tab", replaced(kValid, "lost 3", "lost\t3"), ScoreFileRead::Damaged},
        ReadCase{"TwoBlanks", replaced(kValid, "lost 3", "lost  3"), ScoreFileRead::Damaged},
        ReadCase{"TrailingBlank", replaced(kValid, "fewest-shots 40\n", "fewest-shots 40 \n"),
                 ScoreFileRead::Damaged},
        ReadCase{"CarriageReturns", replaced(kValid, "salvo-scores 1\n", "salvo-scores 1\r\n"),
                 ScoreFileRead::Damaged},
        ReadCase{"Binary", std::string("salvo-scores 1\n\0\xff\x01\n", 19), ScoreFileRead::Damaged},
        ReadCase{"NulInsideALine", replaced(kValid, "won 2", std::string("won 2\0", 6)),
                 ScoreFileRead::Damaged},
        ReadCase{"FewestWithoutAWin",
                 replaced(kValid, "win-shots 0 fewest-shots 0\nperson",
                          "win-shots 0 fewest-shots 5\nperson"),
                 ScoreFileRead::Damaged},
        ReadCase{"FewestAboveTheMean", replaced(kValid, "fewest-shots 40", "fewest-shots 46"),
                 ScoreFileRead::Damaged},
        ReadCase{"FewestAtTheMean", replaced(kValid, "fewest-shots 40", "fewest-shots 45"),
                 ScoreFileRead::Read},
        ReadCase{"OtherProgram", "[scores]\nwon=3\n", ScoreFileRead::Damaged},
        ReadCase{"VersionZero", replaced(kValid, "salvo-scores 1", "salvo-scores 0"),
                 ScoreFileRead::Damaged},
        ReadCase{"VersionWithLeadingZero", replaced(kValid, "salvo-scores 1", "salvo-scores 01"),
                 ScoreFileRead::Damaged},
        ReadCase{"VersionNotANumber", replaced(kValid, "salvo-scores 1", "salvo-scores 1b"),
                 ScoreFileRead::Damaged},
        // A later version may write anything after its first line.
        ReadCase{"NewerVersion", replaced(kValid, "salvo-scores 1", "salvo-scores 2"),
                 ScoreFileRead::Newer},
        ReadCase{"NewerVersionOwnLines", "salvo-scores 17\nwhatever: it likes\n",
                 ScoreFileRead::Newer},
        ReadCase{"NewerVersionLineCut", "salvo-scores 2", ScoreFileRead::Damaged}),
    CaseName{});

// A file cut short anywhere (a full disk, a crash of another writer) is
// never taken for a record.
TEST(ScoreFileText, EveryTruncationIsDamaged) {
    ScoreRecord record;
    // Starts from the empty text and stops one short of the whole, so the last cut takes away only
    // the final line end. Cuts between two lines are among them, where each line left is complete
    // but some are missing.
    for (std::size_t size = 0; size < kValid.size(); ++size) {
        EXPECT_EQ(parseScoreFile(kValid.substr(0, size), record), ScoreFileRead::Damaged) << size;
    }
}

// --- what the panel and the mean show ------------------------------------------

struct MeanCase {
    const char* name;
    std::uint64_t won;
    std::uint64_t winShots;
    // The mean times ten, so 453 stands for 45.3.
    std::uint64_t tenths;
    // The mean to the nearest whole number, with a half going up.
    std::uint64_t rounded;
};

class MeanOfWins : public ::testing::TestWithParam<MeanCase> {};

// Sets just the wins and their shots, the two values a mean is made of.
TEST_P(MeanOfWins, IsRounded) {
    const MeanCase& c = GetParam();
    OpponentScore score;
    score.won = c.won;
    score.winShots = c.winShots;
    EXPECT_EQ(meanWinShotsTenths(score), c.tenths);
    EXPECT_EQ(meanWinShotsRounded(score), c.rounded);
}

// With no win there is nothing to divide by, and both answers are 0. 91 / 2 = 45.5 gives 455 and
// 46; 136 / 3 = 45.33 gives 453 and 45; 137 / 3 = 45.67 gives 457 and 46; 271 / 6 = 45.17 gives
// 452 and 45. The last case has its shots at the limit, where arithmetic that wrapped would miss
// the plain answer of 2.
INSTANTIATE_TEST_SUITE_P(
    Table, MeanOfWins,
    ::testing::Values(MeanCase{"NoWin", 0, 0, 0, 0}, MeanCase{"Whole", 2, 90, 450, 45},
                      MeanCase{"HalfRoundsUp", 2, 91, 455, 46},
                      MeanCase{"ThirdRoundsDown", 3, 136, 453, 45},
                      MeanCase{"TwoThirdsRoundUp", 3, 137, 457, 46},
                      MeanCase{"TenthsRoundToo", 6, 271, 452, 45},
                      MeanCase{"Huge", kLargestCount / 2, kLargestCount, 20, 2}),
    CaseName{});

struct SummaryCase {
    const char* name;
    OpponentSlot slot;
    // Filled by position in the table: won, lost, gave up, the other gave up, link lost, shots of
    // the wins, fewest shots.
    OpponentScore score;
    const char* line;
};

class SummaryLine : public ::testing::TestWithParam<SummaryCase> {};

// Puts the case's counts under its own opponent and different ones under another, so a line taken
// from the wrong slot, or summed over several, cannot match.
TEST_P(SummaryLine, ShowsTheRecordAgainstThatOpponent) {
    const SummaryCase& c = GetParam();
    ScoreRecord record;
    record.against(c.slot) = c.score;
    // Another opponent's games are not this one's.
    record.against(c.slot == OpponentSlot::Person ? OpponentSlot::Computer1
                                                  : OpponentSlot::Person) = {9, 9, 9, 9, 9, 9, 1};
    EXPECT_EQ(scoreSummaryLine(record, c.slot), c.line);
}

// The part with the shots appears only once there is a win; without one it is left out and not
// shown as zeros. It gives the fewest and then the rounded mean: 137 / 3 = 45.67 makes "41/46",
// and 600 / 12 = 50 makes "39/50".
INSTANTIATE_TEST_SUITE_P(
    Table, SummaryLine,
    ::testing::Values(SummaryCase{"ComputerNoWinYet",
                                  OpponentSlot::Computer2,
                                  {0, 4, 1, 0, 2, 0, 0},
                                  "vs PC 2: 0V 4D, desist. 1/0, lig. 2"},
                      SummaryCase{"ComputerWins",
                                  OpponentSlot::Computer3,
                                  {3, 1, 0, 2, 0, 137, 41},
                                  "vs PC 3: 3V 1D, desist. 0/2, lig. 0, tiros 41/46"},
                      SummaryCase{"PersonNoWinYet",
                                  OpponentSlot::Person,
                                  {0, 1, 0, 0, 0, 0, 0},
                                  "vs pessoa: 0V 1D, desist. 0/0, lig. 0"},
                      SummaryCase{"PersonWins",
                                  OpponentSlot::Person,
                                  {12, 30, 4, 5, 6, 600, 39},
                                  "vs pessoa: 12V 30D, desist. 4/5, lig. 6, tiros 39/50"}),
    CaseName{});

}  // namespace
