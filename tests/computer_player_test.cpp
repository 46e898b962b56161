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
            view[static_cast<std::size_t>(x * kBoardSize + y)] =
                static_cast<std::uint8_t>(targetCellPixel(x, y));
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

namespace {

// Prompts and what the player types at them, before any shot.
struct Prompt {
    const char* name;
    std::string event;
    std::string keys;  // empty: nothing to type
    int delayMs;
};

class ComputerPrompts : public ::testing::TestWithParam<Prompt> {};

TEST_P(ComputerPrompts, AreAnsweredWithTheKeysAPersonWouldType) {
    const Prompt& c = GetParam();
    ComputerPlayer player(Level::Strongest, 5, Pace{400, 100, 300});
    player.observe(c.event, TargetView{});
    const std::optional<KeyAction> action = player.takeAction();
    if (c.keys.empty()) {
        EXPECT_FALSE(action.has_value());
        return;
    }
    ASSERT_TRUE(action.has_value());
    EXPECT_EQ(action->keys, c.keys);
    EXPECT_EQ(action->delayMs, c.delayMs);
    EXPECT_FALSE(player.takeAction().has_value()) << "an action is handed out once";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ComputerPrompts,
    ::testing::Values(
        Prompt{"Synchronising", "status 10 200 A SINCRONIZAR OS COMPUTADORES...", "", 0},
        Prompt{"WaitingForTheOther", "status 10 300 Aguardar pelo adversario concluir a colocação",
               "", 0},
        Prompt{"Receiving", "status 10 300 A RECEBER o TIRO 1", "", 0},
        Prompt{"Refused", "status 10 300 BATOTA...jogo invalido...reposicione.", kEnterKey, 100},
        Prompt{"GaveUp", "status 10 300 Desistiu de jogar...Prima tecla ENTER.", kEnterKey, 300},
        Prompt{"OtherGaveUp", "status 10 300 O outro jogador desistiu...prima ENTER", kEnterKey,
               300},
        Prompt{"Won", "status 10 300 O outro jogador já era...você ganhou...Prima ENTER", kEnterKey,
               300},
        Prompt{"Lost", "status 10 350 JOGO TERMINADO...prima ENTER", kEnterKey, 300},
        Prompt{"LinkLost", "status 10 300 Ligação perdida com o outro computador...prima ENTER",
               kEnterKey, 300},
        Prompt{"StackOverflow", "status 10 10 PILHAXY:Stack overflow ao empilhar x: 1 y: 2 !",
               kEnterKey, 300},
        Prompt{"ChatThatLooksLikeAnEnd", "log 10 <other> JOGO TERMINADO...prima ENTER", "", 0}),
    CaseName{});

TEST(ComputerShots, WaitForTheReportOfAHitAndGoOnWithoutItWhenItNeverComes) {
    ComputerPlayer player(Level::HuntAndTarget, 9, Pace{400, 100, 400});
    player.observe("status 10 300 ENVIAR TIRO 0", TargetView{});
    const std::optional<KeyAction> first = player.takeAction();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->delayMs, 400);
    ASSERT_EQ(first->keys.back(), static_cast<char>(kEnter));
    const player::Cell hit = cellOfArrows(first->keys.substr(0, first->keys.size() - 1));

    // The answer shows as a hit; its report has not come yet, and a sinking
    // report would mark the water round the cursor: the cursor stays.
    TargetView view{};
    view.fill(CELL_WATER);
    view[static_cast<std::size_t>(hit.x * kBoardSize + hit.y)] = CELL_SHIP;
    player.observe("status 10 300 ENVIAR TIRO 1", view);
    EXPECT_FALSE(player.takeAction().has_value());
    EXPECT_TRUE(player.awaitingReport());

    player.reportOverdue();
    const std::optional<KeyAction> second = player.takeAction();
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(player.awaitingReport());
}

TEST(ComputerShots, AReportEndsTheWaitAndNoCellIsFiredAtTwice) {
    ComputerPlayer player(Level::Strongest, 3, Pace{0, 0, 0});
    std::set<int> fired;
    player::Cell cursor;
    TargetView view{};
    view.fill(CELL_WATER);
    for (int shot = 0; shot < 40; ++shot) {
        player.observe("status 10 300 ENVIAR TIRO " + std::to_string(shot % 3), view);
        std::optional<KeyAction> action = player.takeAction();
        if (!action) {
            // A hit waits for its report.
            ASSERT_TRUE(player.awaitingReport());
            player.observe("log 4 <CPU> Acertou num barco de 5 canos.", view);
            action = player.takeAction();
        }
        ASSERT_TRUE(action.has_value()) << "shot " << shot;
        const player::Cell step = cellOfArrows(action->keys.substr(0, action->keys.size() - 1));
        cursor.x += step.x;
        cursor.y += step.y;
        EXPECT_TRUE(fired.insert(cursor.x * kBoardSize + cursor.y).second)
            << "(" << cursor.x << ", " << cursor.y << ") again";
        // Every fifth shot hits; the rest fall in water.
        view[static_cast<std::size_t>(cursor.x * kBoardSize + cursor.y)] =
            shot % 5 == 0 ? CELL_SHIP : CELL_MISS;
    }
}

}  // namespace
