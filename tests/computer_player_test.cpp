// The computer at the keyboard, against the scripted other station on the
// fake machine: it must place a fleet the game accepts, follow every prompt
// and win a whole game without ever firing twice at a cell.

#include "player/computer_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fleet_check.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/phases.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/keys.h"
#include "testing/board_rows.h"
#include "testing/peer_game_test.h"
#include "testing/player_keys.h"
#include "testing/test_cases.h"

namespace {

using player::ComputerPlayer;
using player::KeyAction;
using player::Level;
using player::Pace;
using player::TargetView;

TargetView targetOnScreen() {
    TargetView view{};
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            view[static_cast<std::size_t>(x * kBoardSize + y)] = static_cast<std::uint8_t>(
                screenBuffer().at(350 + kCellPitch * x + 12, 20 + kCellPitch * y + 12));
        }
    }
    return view;
}

// The transcript's lines reach the player as they reach the file; its keys
// are typed when the station next waits for one, as the platform types them.
class PlayerAtTheKeyboard final : public TranscriptSurface {
  public:
    PlayerAtTheKeyboard(FakeMachine& machine, ComputerPlayer& player)
        : machine_(machine), player_(player) {}
    void writeLine(const char* utf8, std::size_t length) override {
        machine_.transcript.writeLine(utf8, length);
        player_.observe(std::string(utf8, length), targetOnScreen());
        if (std::optional<KeyAction> action = player_.takeAction()) {
            machine_.keyboard.typeWhenIdle(action->keys);
            delays.push_back(action->delayMs);
        }
        if (onLine) onLine(std::string(utf8, length));
    }
    std::vector<int> delays;
    // What the test's other station does on what the player is shown.
    std::function<void(const std::string&)> onLine;

  private:
    FakeMachine& machine_;
    ComputerPlayer& player_;
};

struct LevelCase {
    const char* name;
    Level level;
    std::uint64_t seed;
};

class ComputerGame : public PeerGameTest, public ::testing::WithParamInterface<LevelCase> {
  protected:
    void SetUp() override {
        PeerGameTest::SetUp();
        surfaces().transcript = &keyboard;
    }
    void TearDown() override { surfaces().transcript = &machine.transcript; }

    // The other station answers shots with their reports, and while we
    // receive it fires three shots at our water, so the game goes on
    // until our player has sunk its fleet.
    void peerPlaysAlong() {
        peer.onText = [this](const std::string& text) {
            if (text.rfind("TIRO", 0) != 0) return;
            const int x = text[4] - 'A';
            const int y = text[5] - '0';
            shotsAt.push_back(x * kBoardSize + y);
            if (peer.board.get(x, y) != CELL_HIT) return;
            const int intact = peer.board.walkShip(x, y, WalkMode::IntactSegments);
            const char size = static_cast<char>('0' + peer.board.walkShip(x, y, WalkMode::Size));
            peer.send(intact != 0 ? std::string("COMP Acertou num barco de ") + size + " canos."
                                  : std::string("AFUN Afundou um barco de ") + size + " canos.");
            if (!peer.board.contains(CELL_SHIP)) peer.send("END");
        };
    }
    void peerShootsAtOurWater() {
        for (int shot = 0; shot < 3; ++shot) {
            while (ownBoard.get(nextWater % kBoardSize, nextWater / kBoardSize) != CELL_WATER) {
                ++nextWater;
            }
            peer.send(std::string("TIRO") + static_cast<char>('A' + nextWater % kBoardSize) +
                      static_cast<char>('0' + nextWater / kBoardSize));
            ++nextWater;
        }
    }

    ComputerPlayer player{GetParam().level, GetParam().seed, Pace{400, 100, 400}};
    PlayerAtTheKeyboard keyboard{machine, player};
    std::vector<int> shotsAt;
    int nextWater = 0;
};

TEST_P(ComputerGame, PlacesAFleetTheGameAccepts) {
    placeFleet();
    EXPECT_EQ(checkFleet(ownBoard), FleetCheck::Valid);
    EXPECT_FALSE(machine.transcript.has("status 10 300 BATOTA...jogo invalido...reposicione."));
    ASSERT_EQ(keyboard.delays.size(), 25u);
    EXPECT_TRUE(std::all_of(keyboard.delays.begin(), keyboard.delays.end(), [](int delayMs) {
        return delayMs == 100;
    })) << "each segment after the placement pace";
}

TEST_P(ComputerGame, WinsAWholeGameFiringOnceAtEachCell) {
    fillBoard(ownBoard, kValidFleet);
    fillBoard(peer.board, {"..........", "..........", "..........", "S.S.......", "..........",
                           "SS.SS.S.S.", "..........", "SSS.SSS.SS", "..........", "SSSSS.SSSS"});
    peerPlaysAlong();
    keyboard.onLine = [this](const std::string& line) {
        if (line == "status 10 300 A RECEBER o TIRO 0") peerShootsAtOurWater();
    };
    try {
        playTurns();
        FAIL() << "the game ended with our defeat";
    } catch (const GameExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    EXPECT_TRUE(
        machine.transcript.has("status 10 300 O outro jogador já era...você ganhou...Prima ENTER"));
    EXPECT_FALSE(peer.board.contains(CELL_SHIP)) << "every segment was hit";
    std::set<int> distinct(shotsAt.begin(), shotsAt.end());
    EXPECT_EQ(distinct.size(), shotsAt.size()) << "no cell was fired at twice";
    EXPECT_LE(shotsAt.size(), 100u);
}

INSTANTIATE_TEST_SUITE_P(Levels, ComputerGame,
                         ::testing::Values(LevelCase{"Easy", Level::Easy, 11},
                                           LevelCase{"HuntAndTarget", Level::HuntAndTarget, 12},
                                           LevelCase{"Strongest", Level::Strongest, 13}),
                         CaseName{});

}  // namespace
