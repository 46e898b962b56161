// The computer player's wait for the report of a hit, on a fake clock: the
// real player follows the events, the deadline follows the player, and the
// time is walked a millisecond at a time as the keyboard's thread would
// see it.

#include "platform/computer/report_deadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/game_events.h"
#include "player/computer_player.h"
#include "testing/player_keys.h"
#include "tests/support/test_cases.h"

namespace {

using platform::ReportDeadline;
using player::ComputerPlayer;
using std::chrono::milliseconds;

constexpr milliseconds kPatience{3000};
constexpr int kHorizonMs = 20000;

struct Step {
    int atMs;
    GameEvent event;
};

struct ReportCase {
    const char* name;
    std::vector<Step> steps;  // after the hit, which the player sees at 0
    std::optional<int> overdueAtMs;
};

// Whatever else the game tells meanwhile (here the cursor shown again, as
// after a chat line typed at the prompt).
const GameEvent kChat{.kind = GameEventKind::CursorShown, .board = BoardName::Target};
const GameEvent kReport{
    .kind = GameEventKind::ShipReported, .ship = ShipNews::Floats, .shipSize = 3};

const ReportCase kReportCases[] = {
    {"QuietLine", {}, 3000},
    // Lines keep coming while the report stays lost: they must not put the
    // shot off, however often they come.
    {"ChattyPeer",
     {{2000, kChat}, {4000, kChat}, {6000, kChat}, {8000, kChat}, {10000, kChat}, {12000, kChat}},
     3000},
    {"ChatJustBeforeTheDeadline", {{2999, kChat}}, 3000},
    {"ReportComes", {{2000, kChat}, {2500, kReport}, {4000, kChat}}, std::nullopt},
};

class ReportWait : public ::testing::TestWithParam<ReportCase> {
  protected:
    using Clock = ReportDeadline::Clock;

    // A shot fired and answered as a hit; its report not come.
    void hitWithoutReport() {
        player_.observe({.kind = GameEventKind::Asked, .prompt = Prompt::Aim, .number = 0});
        const std::optional<player::KeyAction> shot = player_.takeAction();
        ASSERT_TRUE(shot.has_value());
        const player::Cell cell = cellOfArrows(shot->keys.substr(0, shot->keys.size() - 1));
        see({.kind = GameEventKind::TargetCell, .x = cell.x, .y = cell.y, .cell = CellNews::Hit},
            0);
        see({.kind = GameEventKind::Asked, .prompt = Prompt::Aim, .number = 1}, 0);
        ASSERT_TRUE(player_.awaitingReport());
    }

    void see(const GameEvent& event, int atMs) {
        player_.observe(event);
        deadline_.follow(player_.awaitingReport(), at(atMs));
    }

    static Clock::time_point at(int ms) { return kStart + milliseconds(ms); }

    // Some time into the run, as a steady clock would be.
    static constexpr Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(5);
    ComputerPlayer player_{player::Level::HuntAndTarget, 9, player::Pace{0, 0, 0}};
    ReportDeadline deadline_{kPatience};
};

TEST_P(ReportWait, IsCountedFromTheHit) {
    ASSERT_NO_FATAL_FAILURE(hitWithoutReport());
    std::optional<int> overdueAtMs;
    std::size_t next = 0;
    for (int ms = 0; ms <= kHorizonMs && !overdueAtMs; ++ms) {
        // Events first, then the deadline, as the keyboard's thread takes them.
        for (; next < GetParam().steps.size() && GetParam().steps[next].atMs == ms; ++next) {
            see(GetParam().steps[next].event, ms);
        }
        if (deadline_.overdue(at(ms))) overdueAtMs = ms;
    }
    EXPECT_EQ(overdueAtMs, GetParam().overdueAtMs);
}

INSTANTIATE_TEST_SUITE_P(Events, ReportWait, ::testing::ValuesIn(kReportCases), CaseName{});

}  // namespace
