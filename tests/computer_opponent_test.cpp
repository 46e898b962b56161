// What the computer station is started with: none of the first station's
// own settings, all of what makes it a computer player on the pair.

#include "platform/computer/computer_opponent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_cases.h"

namespace {

using Entries = std::vector<std::string>;

// The parent's environment and the settings that go in, and the whole list that must come out.
// Kept parent entries come first in their own order, then video, player and port, then pace and
// seed where they are set.
struct EnvironmentCase {
    const char* name;
    Entries parent;
    int level;
    // Empty leaves SALVO_PACE out, while 0 is a value and is written as SALVO_PACE=0. The seed
    // follows the same rule.
    std::optional<int> paceMs;
    std::optional<std::uint64_t> seed;
    Entries expected;
};

class ComputerStationEnvironment : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(ComputerStationEnvironment, KeepsOnlyWhatIsNotOurs) {
    const EnvironmentCase& c = GetParam();
    std::vector<const char*> parent;
    // These pointers borrow the text of c.parent, which outlives the call.
    for (const std::string& entry : c.parent) parent.push_back(entry.c_str());
    // A null pointer ends the list, as in a process environment, so an empty parent is a list of
    // just the null.
    parent.push_back(nullptr);
    platform::Settings settings;
    settings.opponentLevel = c.level;
    settings.paceMs = c.paceMs;
    settings.seed = c.seed;
    EXPECT_EQ(platform::computerStationEnvironment(parent.data(), settings), c.expected);
}

// This and kPort must stay above kEnvironments, which copies them while the file's globals are
// initialised in order.
const std::string kVideo = "SALVO_VIDEO=headless";
const std::string kPort = "SALVO_PORT=inherited:3";

// The prefix SALVO_ decides, in capitals and at the start: SALVO_FUTURE and the bare SALVO_= are
// dropped, while salvo_port, XSALVO_PORT and SALVO stay. Pace and seed come from the settings, not
// the parent's text, so 0050 comes out as 50.
const EnvironmentCase kEnvironments[] = {
    {"NothingToKeep",
     {},
     3,
     std::nullopt,
     std::nullopt,
     {kVideo, "SALVO_PLAYER=computer:3", kPort}},
    {"OthersKeptInOrder",
     {"PATH=/usr/bin", "HOME=/home/p", "LANG=pt_PT.UTF-8"},
     1,
     std::nullopt,
     std::nullopt,
     {"PATH=/usr/bin", "HOME=/home/p", "LANG=pt_PT.UTF-8", kVideo, "SALVO_PLAYER=computer:1",
      kPort}},
    {"OurSettingsLeftBehind",
     {"SALVO_TRANSCRIPT=/tmp/t", "SALVO_SCREENSHOT=/tmp/s.png", "SALVO_PORT=computer:2",
      "SALVO_VIDEO=window", "SALVO_PLAYER=person", "SALVO_PACE=9", "SALVO_SEED=1", "SALVO_FUTURE=x",
      "SALVO_=", "DISPLAY=:0"},
     2,
     std::nullopt,
     std::nullopt,
     {"DISPLAY=:0", kVideo, "SALVO_PLAYER=computer:2", kPort}},
    {"PaceAndSeedPassedOn",
     {"SALVO_PACE=0050", "SALVO_SEED=018446744073709551615"},
     3,
     50,
     UINT64_MAX,
     {kVideo, "SALVO_PLAYER=computer:3", kPort, "SALVO_PACE=50",
      "SALVO_SEED=18446744073709551615"}},
    {"NoPause",
     {},
     1,
     0,
     0,
     {kVideo, "SALVO_PLAYER=computer:1", kPort, "SALVO_PACE=0", "SALVO_SEED=0"}},
    {"NamesThatOnlyLookLikeOurs",
     {"salvo_port=x", "XSALVO_PORT=y", "SALVO"},
     3,
     std::nullopt,
     std::nullopt,
     {"salvo_port=x", "XSALVO_PORT=y", "SALVO", kVideo, "SALVO_PLAYER=computer:3", kPort}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ComputerStationEnvironment, testing::ValuesIn(kEnvironments),
                         CaseName{});

}  // namespace
