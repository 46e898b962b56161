/*
 * Checks how SALVO_ environment variables become a Settings value, and what the message says when
 * one is refused. A test fills a map that stands in for the environment, and readSettings asks for
 * its variables through the lookup function; the test then compares the fields or the error text.
 * The map is shared by the whole file, so a test that reads settings assigns it afresh first, and
 * nothing carries over from the test before. Two neighbours are tried on their own: settingFault,
 * which words a refusal, and intendedVideoMode, which must answer even when other settings are
 * bad.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "tests/support/test_cases.h"

namespace {

using platform::PlayerKind;
using platform::PortKind;
using platform::Settings;
using platform::TcpRole;
using platform::VideoMode;

// Stands outside the tests because lookup is a plain function and has no other place to find its
// data.
std::map<std::string, std::string> environment;

// Answers as getenv does: null for a missing name and an empty string for one set to nothing, so
// the reader can be tried with both. The pointer leads into the map and is good until that entry
// changes, so the map must stay as it is while settings are being read.
const char* lookup(const char* name) {
    auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
}

struct PortCase {
    const char* name;
    const char* value;
    PortKind kind;
    // A filler in rows for a device, as is the port number; neither is compared there.
    TcpRole role;
    const char* host;  // or the device path
    int port;
};

class PortSetting : public ::testing::TestWithParam<PortCase> {};

// The message is printed if reading fails, since it says which part of the value was refused.
TEST_P(PortSetting, IsRead) {
    const PortCase& c = GetParam();
    environment = {{"SALVO_PORT", c.value}};
    Settings settings;
    std::string error;
    ASSERT_TRUE(platform::readSettings(lookup, settings, error)) << error;
    EXPECT_EQ(settings.portKind, c.kind);
    // The two kinds of port fill different fields, so each row is checked against the fields of
    // its own kind.
    if (c.kind == PortKind::Device) {
        EXPECT_EQ(settings.devicePath, c.host);
    } else {
        EXPECT_EQ(settings.tcp.role, c.role);
        EXPECT_EQ(settings.tcp.host, c.host);
        EXPECT_EQ(settings.tcp.port, c.port);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, PortSetting,
    ::testing::Values(
        PortCase{"DefaultIsFirstSerialPort", "", PortKind::Device, TcpRole::Connect, "/dev/ttyS0",
                 0},
        PortCase{"Device", "/dev/ttyUSB0", PortKind::Device, TcpRole::Connect, "/dev/ttyUSB0", 0},
        PortCase{"Connect", "tcp:127.0.0.1:5000", PortKind::Tcp, TcpRole::Connect, "127.0.0.1",
                 5000},
        PortCase{"ConnectByName", "tcp:localhost:1", PortKind::Tcp, TcpRole::Connect, "localhost",
                 1},
        PortCase{"ConnectIpv6", "tcp:[::1]:65535", PortKind::Tcp, TcpRole::Connect, "::1", 65535},
        PortCase{"ListenLoopbackByDefault", "tcp-listen:7000", PortKind::Tcp, TcpRole::Listen,
                 "127.0.0.1", 7000},
        PortCase{"ListenOnHost", "tcp-listen:0.0.0.0:7000", PortKind::Tcp, TcpRole::Listen,
                 "0.0.0.0", 7000},
        PortCase{"ListenIpv6", "tcp-listen:[::]:7000", PortKind::Tcp, TcpRole::Listen, "::", 7000},
        PortCase{"CaseSensitive", "TCP:host:1", PortKind::Device, TcpRole::Connect, "TCP:host:1",
                 0}),
    CaseName{});

// A port that is not a cable of its own: a number comes with it.
struct OpponentPortCase {
    const char* name;
    const char* value;
    PortKind kind;
    int number;  // the computer's level or the inherited descriptor
};

class OpponentPortSetting : public ::testing::TestWithParam<OpponentPortCase> {};

// The value must also be kept as it was written: "computer" stays "computer" in portValue,
// although the level filled in for it is 3.
TEST_P(OpponentPortSetting, IsRead) {
    const OpponentPortCase& c = GetParam();
    environment = {{"SALVO_PORT", c.value}};
    Settings settings;
    std::string error;
    ASSERT_TRUE(platform::readSettings(lookup, settings, error)) << error;
    EXPECT_EQ(settings.portKind, c.kind);
    EXPECT_EQ(settings.portValue, c.value);
    // One number column serves both kinds, so the kind decides which field it belongs to.
    if (c.kind == PortKind::Computer) {
        EXPECT_EQ(settings.opponentLevel, c.number);
    } else {
        EXPECT_EQ(settings.inheritedFd, c.number);
    }
}

// Descriptor 0 is a valid number and must not be mistaken for a missing one. 2147483647 is the
// largest 32-bit int; one more is refused in the table of malformed values.
INSTANTIATE_TEST_SUITE_P(
    Values, OpponentPortSetting,
    ::testing::Values(OpponentPortCase{"ComputerAtTheStrongestLevel", "computer",
                                       PortKind::Computer, 3},
                      OpponentPortCase{"ComputerAtLevelOne", "computer:1", PortKind::Computer, 1},
                      OpponentPortCase{"ComputerAtLevelTwo", "computer:2", PortKind::Computer, 2},
                      OpponentPortCase{"ComputerAtLevelThree", "computer:3", PortKind::Computer, 3},
                      OpponentPortCase{"Inherited", "inherited:3", PortKind::Inherited, 3},
                      OpponentPortCase{"InheritedZero", "inherited:0", PortKind::Inherited, 0},
                      OpponentPortCase{"InheritedLargest", "inherited:2147483647",
                                       PortKind::Inherited, 2147483647}),
    CaseName{});

// The word counts when it stands alone or a colon follows it. Anything else is a path, whereas
// "computer:4" has the colon and is therefore refused as a bad level.
TEST(Settings, AWordThatOnlyStartsLikeComputerIsADevicePath) {
    environment = {{"SALVO_PORT", "computers"}};
    Settings settings;
    std::string error;
    ASSERT_TRUE(platform::readSettings(lookup, settings, error)) << error;
    EXPECT_EQ(settings.portKind, PortKind::Device);
    EXPECT_EQ(settings.devicePath, "computers");
}

struct PlayerCase {
    const char* name;
    const char* player;
    const char* pace;
    const char* seed;
    PlayerKind kind;
    int level;  // a person leaves it at the strongest
    // None means that no pace was given, which differs from 0, a pace without any pause.
    std::optional<int> paceMs;
    // None means that no seed was given; 0 is a seed like any other.
    std::optional<std::uint64_t> seedValue;
};

class PlayerSetting : public ::testing::TestWithParam<PlayerCase> {};

// All three variables are in the map for every row, with an empty string where the row gives
// nothing. The first row therefore shows that empty values leave the defaults, not that missing
// ones do.
TEST_P(PlayerSetting, IsRead) {
    const PlayerCase& c = GetParam();
    environment = {{"SALVO_PLAYER", c.player}, {"SALVO_PACE", c.pace}, {"SALVO_SEED", c.seed}};
    Settings settings;
    std::string error;
    ASSERT_TRUE(platform::readSettings(lookup, settings, error)) << error;
    EXPECT_EQ(settings.player, c.kind);
    EXPECT_EQ(settings.computerLevel, c.level);
    EXPECT_EQ(settings.paceMs, c.paceMs);
    EXPECT_EQ(settings.seed, c.seedValue);
}

constexpr auto kPerson = PlayerKind::Person;
constexpr auto kComputer = PlayerKind::Computer;
// The largest 64-bit unsigned number, 2 to the power of 64 minus 1.
constexpr std::uint64_t kLargestSeed = 18446744073709551615u;

// Leading zeros are accepted in a pace, so "007" is 7, but not in a level, where "computer:03" is
// refused. A pace may go up to 60000. Pace and seed are read for a person too, without making the
// player a computer.
INSTANTIATE_TEST_SUITE_P(
    Values, PlayerSetting,
    ::testing::Values(
        PlayerCase{"AllUnsetIsAPerson", "", "", "", kPerson, 3, std::nullopt, std::nullopt},
        PlayerCase{"Person", "person", "", "", kPerson, 3, std::nullopt, std::nullopt},
        PlayerCase{"ComputerIsTheStrongest", "computer", "", "", kComputer, 3, std::nullopt,
                   std::nullopt},
        PlayerCase{"ComputerAtLevelOne", "computer:1", "", "", kComputer, 1, std::nullopt,
                   std::nullopt},
        PlayerCase{"ComputerAtLevelTwo", "computer:2", "", "", kComputer, 2, std::nullopt,
                   std::nullopt},
        PlayerCase{"ComputerAtLevelThree", "computer:3", "", "", kComputer, 3, std::nullopt,
                   std::nullopt},
        PlayerCase{"NoPause", "computer", "0", "", kComputer, 3, 0, std::nullopt},
        PlayerCase{"SlowPace", "computer", "1500", "", kComputer, 3, 1500, std::nullopt},
        PlayerCase{"LongestPace", "computer", "60000", "", kComputer, 3, 60000, std::nullopt},
        PlayerCase{"PaceWithLeadingZeros", "computer", "007", "", kComputer, 3, 7, std::nullopt},
        PlayerCase{"SeedZero", "computer", "", "0", kComputer, 3, std::nullopt, 0},
        PlayerCase{"Seed", "computer:2", "10", "12345", kComputer, 2, 10, 12345},
        PlayerCase{"LargestSeed", "computer", "", "18446744073709551615", kComputer, 3,
                   std::nullopt, kLargestSeed},
        PlayerCase{"PaceAndSeedForAPerson", "person", "5", "6", kPerson, 3, 5, 6}),
    CaseName{});

struct BadCase {
    const char* name;
    const char* variable;
    const char* value;
};

class MalformedSetting : public ::testing::TestWithParam<BadCase> {};

// With one variable set, a refusal can come from that one alone. The message must contain the
// variable and its value joined by an equals sign, for example SALVO_PORT=tcp:localhost:0, so the
// player can see what to correct.
TEST_P(MalformedSetting, IsRefusedNamingTheVariable) {
    environment = {{GetParam().variable, GetParam().value}};
    Settings settings;
    std::string error;
    EXPECT_FALSE(platform::readSettings(lookup, settings, error));
    EXPECT_NE(error.find(std::string(GetParam().variable) + "=" + GetParam().value),
              std::string::npos)
        << error;
}

// Many rows lie one step outside a limit: port 0 and 65536, level 0 and 4, pace 60001, and a seed
// one above the largest. The pace of 23 digits is too big for 64 bits and must not wrap round to
// something acceptable. A sign, a space or a unit is refused, although the C number functions
// would skip a leading space and accept a plus. The port rows all start with a known prefix,
// because without one the value would be a device path.
INSTANTIATE_TEST_SUITE_P(
    Values, MalformedSetting,
    ::testing::Values(
        BadCase{"NoPort", "SALVO_PORT", "tcp:localhost"},
        BadCase{"EmptyPort", "SALVO_PORT", "tcp:localhost:"},
        BadCase{"PortZero", "SALVO_PORT", "tcp:localhost:0"},
        BadCase{"PortTooBig", "SALVO_PORT", "tcp:localhost:65536"},
        BadCase{"PortNotANumber", "SALVO_PORT", "tcp:localhost:http"},
        BadCase{"EmptyHost", "SALVO_PORT", "tcp::5000"},
        BadCase{"UnbracketedIpv6", "SALVO_PORT", "tcp:::1:5000"},
        BadCase{"UnclosedBracket", "SALVO_PORT", "tcp:[::1:5000"},
        BadCase{"ListenNoPort", "SALVO_PORT", "tcp-listen:"},
        BadCase{"ListenBadPort", "SALVO_PORT", "tcp-listen:x"},
        BadCase{"UnknownVideo", "SALVO_VIDEO", "fullscreen"},
        BadCase{"VideoCaseSensitive", "SALVO_VIDEO", "Headless"},
        BadCase{"ComputerPortLevelTooHigh", "SALVO_PORT", "computer:4"},
        BadCase{"ComputerPortLevelZero", "SALVO_PORT", "computer:0"},
        BadCase{"ComputerPortLevelMissing", "SALVO_PORT", "computer:"},
        BadCase{"ComputerPortLevelWord", "SALVO_PORT", "computer:high"},
        BadCase{"InheritedNoNumber", "SALVO_PORT", "inherited:"},
        BadCase{"InheritedNegative", "SALVO_PORT", "inherited:-1"},
        BadCase{"InheritedNotANumber", "SALVO_PORT", "inherited:stdin"},
        BadCase{"InheritedTooLarge", "SALVO_PORT", "inherited:2147483648"},
        BadCase{"PlayerLevelTooHigh", "SALVO_PLAYER", "computer:9"},
        BadCase{"PlayerLevelZero", "SALVO_PLAYER", "computer:0"},
        BadCase{"PlayerLevelMissing", "SALVO_PLAYER", "computer:"},
        BadCase{"PlayerLevelWithZero", "SALVO_PLAYER", "computer:03"},
        BadCase{"PlayerLevelNegative", "SALVO_PLAYER", "computer:-1"},
        BadCase{"PlayerUnknown", "SALVO_PLAYER", "robot"},
        BadCase{"PlayerCaseSensitive", "SALVO_PLAYER", "Computer"},
        BadCase{"PlayerWithSpace", "SALVO_PLAYER", "computer "},
        BadCase{"PaceNegative", "SALVO_PACE", "-1"},
        BadCase{"PaceNotANumber", "SALVO_PACE", "slow"},
        BadCase{"PaceFraction", "SALVO_PACE", "1.5"},
        BadCase{"PaceWithUnit", "SALVO_PACE", "400ms"},
        BadCase{"PaceWithSign", "SALVO_PACE", "+400"},
        BadCase{"PaceWithSpace", "SALVO_PACE", " 400"},
        BadCase{"PaceTooLong", "SALVO_PACE", "60001"},
        BadCase{"PaceFarTooLong", "SALVO_PACE", "99999999999999999999999"},
        BadCase{"SeedNotANumber", "SALVO_SEED", "x"}, BadCase{"SeedNegative", "SALVO_SEED", "-1"},
        BadCase{"SeedHexadecimal", "SALVO_SEED", "0x10"},
        BadCase{"SeedExponent", "SALVO_SEED", "1e3"},
        BadCase{"SeedTooLarge", "SALVO_SEED", "18446744073709551616"},
        BadCase{"WindowSide", "SALVO_WINDOW", "top"},
        BadCase{"WindowCaseSensitive", "SALVO_WINDOW", "Left"},
        BadCase{"SoundWord", "SALVO_SOUND", "mute"}, BadCase{"SoundNumber", "SALVO_SOUND", "0"},
        BadCase{"SoundCaseSensitive", "SALVO_SOUND", "Off"},
        BadCase{"SoundWithSpace", "SALVO_SOUND", "on "},
        BadCase{"ProtocolUnknown", "SALVO_PROTOCOL", "plain"},
        BadCase{"ProtocolCaseSensitive", "SALVO_PROTOCOL", "Design"},
        BadCase{"ProtocolWithSpace", "SALVO_PROTOCOL", "design "},
        BadCase{"ProtocolNumber", "SALVO_PROTOCOL", "1"},
        BadCase{"LookUnknown", "SALVO_LOOK", "classic"},
        BadCase{"LookCaseSensitive", "SALVO_LOOK", "Design"},
        BadCase{"LookWithSpace", "SALVO_LOOK", " salvo"},
        BadCase{"ScoresWord", "SALVO_SCORES", "no"}, BadCase{"ScoresNumber", "SALVO_SCORES", "0"},
        BadCase{"ScoresCaseSensitive", "SALVO_SCORES", "OFF"}),
    CaseName{});

// A value as long as the environment allows, made of a start and a filler.
struct LongValue {
    const char* name;
    const char* start;
    char filler;
    std::size_t length;

    // The length is the total, start included: "tcp:" with 10000 gives 9996 fillers. A start
    // longer than the length would be cut.
    std::string value() const {
        std::string made = start;
        made.resize(length, filler);
        return made;
    }
};

// Counts where `part` stands in `text`, overlaps included.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search moves on by one place instead of by the length of the part, so "aa" is found
    // twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

struct LongCase {
    const char* name;
    const char* variable;
    LongValue value;
};

class LongSetting : public ::testing::TestWithParam<LongCase> {};

// Such a value must not flood the message: its beginning is quoted once, three dots mark the cut,
// and the reason that follows must not repeat it.
TEST_P(LongSetting, IsQuotedOnceAndCut) {
    // The first value is the member of the case, the second the method that builds the text.
    const std::string value = GetParam().value.value();
    environment = {{GetParam().variable, value}};
    Settings settings;
    std::string error;
    ASSERT_FALSE(platform::readSettings(lookup, settings, error));
    // The message has to begin with exactly this; the colon after the dots shows that the
    // quotation ended at the limit.
    const std::string quoted = std::string(GetParam().variable) + "=" +
                               value.substr(0, platform::kQuotedValueChars) + "...: ";
    EXPECT_EQ(error.rfind(quoted, 0), 0u) << error;
    // Sixteen characters are enough to recognise a second quotation, even a shortened one. They
    // include the start of the value, which differs from the filler; a part made of fillers alone
    // would be found again at every step along the quoted run.
    EXPECT_EQ(occurrences(error, value.substr(0, 16)), 1u) << error;
    // Leaves fewer than 80 bytes for the reason, so the length of the message does not grow with
    // the value.
    EXPECT_LT(error.size(), quoted.size() + 80) << error;
}

// Each value is wrong for its variable at this length: "off" followed by more letters is no known
// word, and thousands of digits are beyond any limit. The port rows need their prefixes here as
// well, since a long device path would not be refused for its form.
INSTANTIATE_TEST_SUITE_P(
    Values, LongSetting,
    ::testing::Values(LongCase{"HostWithoutPort", "SALVO_PORT", {"h", "tcp:", 'h', 10000}},
                      LongCase{"PortNumber", "SALVO_PORT", {"n", "tcp:localhost:", '9', 10000}},
                      LongCase{"ListenPort", "SALVO_PORT", {"l", "tcp-listen:", 'x', 10000}},
                      LongCase{"Video", "SALVO_VIDEO", {"v", "window", 'w', 10000}},
                      LongCase{"Sound", "SALVO_SOUND", {"o", "off", 'f', 10000}},
                      LongCase{"Protocol", "SALVO_PROTOCOL", {"d", "design", 'n', 10000}},
                      LongCase{"Look", "SALVO_LOOK", {"d", "design", 'n', 10000}},
                      LongCase{"Scores", "SALVO_SCORES", {"f", "off", 'f', 10000}},
                      LongCase{"ComputerLevel", "SALVO_PORT", {"c", "computer:", '1', 10000}},
                      LongCase{"InheritedFd", "SALVO_PORT", {"i", "inherited:", '7', 10000}},
                      LongCase{"Player", "SALVO_PLAYER", {"p", "computer:", '2', 10000}},
                      LongCase{"Pace", "SALVO_PACE", {"s", "1", '0', 10000}},
                      LongCase{"Seed", "SALVO_SEED", {"r", "1", '9', 10000}}),
    CaseName{});

// A value of `length` bytes: `leadBytes` of 'a', then `middle`, then 'x'.
struct QuoteCase {
    const char* name;
    std::size_t leadBytes;
    const char* middle;
    std::size_t length;
    std::size_t keptBytes;  // of the value, before any "..."
    // Whether three dots follow the kept part.
    bool cut;

    // The length has to cover the leading bytes and the middle, or resize would cut the middle
    // instead of adding to it.
    std::string value() const {
        std::string made = std::string(leadBytes, 'a') + middle;
        made.resize(length, 'x');
        return made;
    }
};

class SettingFault : public ::testing::TestWithParam<QuoteCase> {};

// Calls the wording function directly with a reason of its own, so the cut can be tested on values
// that readSettings might accept.
TEST_P(SettingFault, NamesTheVariableAndAsMuchOfTheValueAsReads) {
    const std::string value = GetParam().value();
    const std::string expected = "SALVO_PORT=" + value.substr(0, GetParam().keptBytes) +
                                 (GetParam().cut ? "..." : "") + ": in use by another program";
    // The whole message is compared, so a dot too many or half a character fails.
    EXPECT_EQ(platform::settingFault("SALVO_PORT", value, "in use by another program"), expected);
}

constexpr std::size_t kLimit = platform::kQuotedValueChars;
// "\xc3\xa9" is an e with an acute accent: two bytes of UTF-8 that a cut
// must keep together or leave out together.
constexpr const char* kTwoByteCharacter = "\xc3\xa9";

// A value of exactly the limit is shown whole; one byte more brings the dots. In the splitting
// case the accented letter fills bytes kLimit - 1 and kLimit, counted from 0, so a cut at kLimit
// would fall inside it and the quotation ends one byte earlier. Moved one byte forward, the letter
// just fits and the full limit is kept. When it starts at kLimit it is left out as a whole.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingFault,
    ::testing::Values(
        QuoteCase{"Short", 10, "", 10, 10, false}, QuoteCase{"Empty", 0, "", 0, 0, false},
        QuoteCase{"AtTheLimit", kLimit, "", kLimit, kLimit, false},
        QuoteCase{"OneOver", kLimit, "", kLimit + 1, kLimit, true},
        QuoteCase{"VeryLong", 5, "", 100000, kLimit, true},
        QuoteCase{"CutWouldSplitACharacter", kLimit - 1, kTwoByteCharacter, 200, kLimit - 1, true},
        QuoteCase{"CharacterEndsAtTheCut", kLimit - 2, kTwoByteCharacter, 200, kLimit, true},
        QuoteCase{"CharacterStartsAtTheCut", kLimit, kTwoByteCharacter, 200, kLimit, true}),
    CaseName{});

// The settings that take one of a few words. Each case gives the variable
// and the value, and sets on default settings what it should change: the
// others' fields are checked too, since a word must move its own field only.
struct WordCase {
    const char* name;
    const char* variable;
    const char* value;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*expected)(Settings&);
};

class WordSetting : public ::testing::TestWithParam<WordCase> {};

// Two default settings are compared: one goes through readSettings, the other is changed by the
// case. A word that also moved a neighbouring field would make the two differ there.
TEST_P(WordSetting, IsRead) {
    const WordCase& c = GetParam();
    environment = {{c.variable, c.value}};
    Settings settings;
    std::string error;
    ASSERT_TRUE(platform::readSettings(lookup, settings, error)) << error;
    Settings expected;
    c.expected(expected);
    EXPECT_EQ(settings.windowPlace, expected.windowPlace);
    EXPECT_EQ(settings.sound, expected.sound);
    EXPECT_EQ(settings.protocol, expected.protocol);
    EXPECT_EQ(settings.look, expected.look);
    EXPECT_EQ(settings.scores, expected.scores);
}

using platform::Protocol;
using platform::ScoreKeeping;
using platform::Sound;
using platform::WindowPlace;

// The rows with an empty value still set their field, so they pin down the default itself: if
// sound were muted by default, SoundUnsetIsOn would fail instead of comparing one default with
// another.
INSTANTIATE_TEST_SUITE_P(
    Values, WordSetting,
    ::testing::Values(
        WordCase{"WindowUnset", "SALVO_WINDOW", "",
                 [](Settings& s) { s.windowPlace = WindowPlace::Centre; }},
        WordCase{"WindowCentre", "SALVO_WINDOW", "centre",
                 [](Settings& s) { s.windowPlace = WindowPlace::Centre; }},
        WordCase{"WindowLeft", "SALVO_WINDOW", "left",
                 [](Settings& s) { s.windowPlace = WindowPlace::LeftHalf; }},
        WordCase{"WindowRight", "SALVO_WINDOW", "right",
                 [](Settings& s) { s.windowPlace = WindowPlace::RightHalf; }},
        WordCase{"SoundUnsetIsOn", "SALVO_SOUND", "", [](Settings& s) { s.sound = Sound::On; }},
        WordCase{"SoundOn", "SALVO_SOUND", "on", [](Settings& s) { s.sound = Sound::On; }},
        WordCase{"SoundOff", "SALVO_SOUND", "off", [](Settings& s) { s.sound = Sound::Muted; }},
        WordCase{"ProtocolUnsetIsSalvo", "SALVO_PROTOCOL", "",
                 [](Settings& s) { s.protocol = Protocol::Salvo; }},
        WordCase{"ProtocolSalvo", "SALVO_PROTOCOL", "salvo",
                 [](Settings& s) { s.protocol = Protocol::Salvo; }},
        WordCase{"ProtocolDesign", "SALVO_PROTOCOL", "design",
                 [](Settings& s) { s.protocol = Protocol::Design; }},
        WordCase{"LookUnsetIsSalvo", "SALVO_LOOK", "", [](Settings& s) { s.look = Look::Salvo; }},
        WordCase{"LookSalvo", "SALVO_LOOK", "salvo", [](Settings& s) { s.look = Look::Salvo; }},
        WordCase{"LookDesign", "SALVO_LOOK", "design", [](Settings& s) { s.look = Look::Design; }},
        WordCase{"ScoresUnsetAreKept", "SALVO_SCORES", "",
                 [](Settings& s) { s.scores = ScoreKeeping::Kept; }},
        WordCase{"ScoresOn", "SALVO_SCORES", "on",
                 [](Settings& s) { s.scores = ScoreKeeping::Kept; }},
        WordCase{"ScoresOff", "SALVO_SCORES", "off",
                 [](Settings& s) { s.scores = ScoreKeeping::Off; }}),
    CaseName{});

// Reads several variables in one go, to show that they do not disturb each other, and then reads
// again into the same object.
TEST(Settings, VideoAndFilesAreRead) {
    environment = {{"SALVO_PORT", "tcp:h:1"},
                   {"SALVO_VIDEO", "headless"},
                   {"SALVO_SCREENSHOT", "s.png"},
                   {"SALVO_TRANSCRIPT", "t.txt"}};
    Settings settings;
    std::string error;
    ASSERT_TRUE(platform::readSettings(lookup, settings, error));
    EXPECT_EQ(settings.video, VideoMode::Headless);
    EXPECT_EQ(settings.screenshotPath, "s.png");
    EXPECT_EQ(settings.transcriptPath, "t.txt");

    // Replaces the whole map, so the port, screenshot and transcript variables are now missing,
    // while the video variable is present but empty.
    environment = {{"SALVO_VIDEO", ""}};
    // The object still holds Headless and "s.png" from the first reading. What is not given this
    // time must return to its default and not keep the old value.
    ASSERT_TRUE(platform::readSettings(lookup, settings, error));
    EXPECT_EQ(settings.video, VideoMode::Window) << "empty counts as unset";
    EXPECT_TRUE(settings.screenshotPath.empty());
}

struct IntendedVideoCase {
    const char* name;
    // Tells a missing variable from an empty one, which a plain string could not do.
    std::optional<const char*> value;  // none: unset
    VideoMode video;
};

class IntendedVideo : public ::testing::TestWithParam<IntendedVideoCase> {};

// Asks for the video mode alone. The function gives a mode and no error, so it has to settle on
// something even for a value that readSettings would refuse.
TEST_P(IntendedVideo, FollowsSalvoVideoAlone) {
    const IntendedVideoCase& c = GetParam();
    // A refused port must not hide which video was asked for.
    environment = {{"SALVO_PORT", "tcp:h:notaport"}};
    // Left out of the map when the case has no value, so lookup answers null for it.
    if (c.value) environment["SALVO_VIDEO"] = *c.value;
    EXPECT_EQ(platform::intendedVideoMode(lookup), c.video);
}

// A missing or empty value means a window, but a malformed one means headless: "Window" with a
// capital is not recognised, and the answer is then the mode without a window, not the default.
INSTANTIATE_TEST_SUITE_P(
    Values, IntendedVideo,
    ::testing::Values(IntendedVideoCase{"Unset", std::nullopt, VideoMode::Window},
                      IntendedVideoCase{"Empty", "", VideoMode::Window},
                      IntendedVideoCase{"Window", "window", VideoMode::Window},
                      IntendedVideoCase{"Headless", "headless", VideoMode::Headless},
                      IntendedVideoCase{"Malformed", "Window", VideoMode::Headless}),
    CaseName{});

}  // namespace
