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
#include "game/game_events.h"
#include "game/game_state.h"
#include "game/placement.h"
#include "game/turns.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/keys.h"
#include "testing/board_rows.h"
#include "testing/player_keys.h"
#include "tests/support/peer_game_test.h"
#include "tests/support/test_cases.h"

namespace {

using player::ComputerPlayer;
using player::KeyAction;
using player::Level;
using player::Pace;

// The game's events reach the player as they happen; its keys are typed
// when the station next waits for one, as the platform types them.
class PlayerAtTheKeyboard final : public GameObserver {
  public:
    PlayerAtTheKeyboard(FakeMachine& machine, ComputerPlayer& player)
        : machine_(machine), player_(player) {}
    void onGameEvent(const GameEvent& event) override {
        player_.observe(event);
        if (std::optional<KeyAction> action = player_.takeAction()) {
            machine_.keyboard.typeWhenIdle(action->keys);
            delays.push_back(action->delayMs);
        }
        if (onEvent) onEvent(event);
    }
    std::vector<int> delays;
    // What the test's other station does on what the player is told.
    std::function<void(const GameEvent&)> onEvent;

  private:
    // Both are borrowed, so the machine and the player have to outlive this surface.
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
        addGameObserver(&keyboard);
    }
    void TearDown() override { removeGameObserver(&keyboard); }

    // The other station answers shots with their reports, and while we
    // receive it fires three shots at our water, so the game goes on
    // until our player has sunk its fleet.
    void peerPlaysAlong() {
        // Relies on the shot being marked on the peer's board already: a cell that is not
        // `CELL_HIT` by now was water and gets no report. `TIROC4` gives x = 2, y = 4 and is noted
        // as 24. If the ship there still has an intact segment, the report is COMP with its whole
        // size, otherwise AFUN; once no ship cell is left on the board, END follows that last
        // report.
        peer.onText = [this](const std::string& text) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for the prefix.
            if (text.rfind("TIRO", 0) != 0) return;
            const int x = text[4] - 'A';
            const int y = text[5] - '0';
            shotsAt.push_back(x * kBoardSize + y);
            if (peer.board.get(x, y) != CELL_HIT) return;
            const int intact = peer.board.walkShip(x, y, WalkMode::IntactSegments);
            // The size is written as a single digit, which holds for ships of up to nine segments.
            const char size = static_cast<char>('0' + peer.board.walkShip(x, y, WalkMode::Size));
            peer.send(intact != 0 ? std::string("COMP Acertou num barco de ") + size + " canos."
                                  : std::string("AFUN Afundou um barco de ") + size + " canos.");
            if (!peer.board.contains(CELL_SHIP)) peer.send("END");
        };
    }
    void peerShootsAtOurWater() {
        // Walks the board row by row, with `nextWater` as the running cell number: 23 is x = 3, y
        // = 2 and is sent as `TIROD2`. The number is kept between calls and moves on after each
        // shot, so no cell is used twice and our ships are passed over. It needs a water cell at
        // or after `nextWater`.
        for (int shot = 0; shot < 3; ++shot) {
            while (ownBoard.get(nextWater % kBoardSize, nextWater / kBoardSize) != CELL_WATER) {
                ++nextWater;
            }
            peer.send(std::string("TIRO") + static_cast<char>('A' + nextWater % kBoardSize) +
                      static_cast<char>('0' + nextWater / kBoardSize));
            ++nextWater;
        }
    }

    // Both fleets down, and the other station playing along until ours has
    // sunk its fleet.
    void setUpAWholeGame() {
        fillBoard(ownBoard, kValidFleet);
        fillBoard(peer.board,
                  {"..........", "..........", "..........", "S.S.......", "..........",
                   "SS.SS.S.S.", "..........", "SSS.SSS.SS", "..........", "SSSSS.SSSS"});
        peerPlaysAlong();
        keyboard.onEvent = [this](const GameEvent& event) {
            if (event.kind == GameEventKind::Asked && event.prompt == ::Prompt::Receive &&
                event.number == 0) {
                peerShootsAtOurWater();
            }
        };
    }

    // The three pauses are for a shot, for placing and for the prompts that end a game. Placing
    // has a value of its own here, which lets the placement test tell it from the others.
    ComputerPlayer player{GetParam().level, GetParam().seed, Pace{400, 100, 400}};
    PlayerAtTheKeyboard keyboard{machine, player};
    std::vector<int> shotsAt;
    int nextWater = 0;
};

TEST_P(ComputerGame, PlacesAFleetTheGameAccepts) {
    // The player places the fleet itself, through the keys typed at the prompts. The missing
    // refusal text shows that the game took the first attempt, not a later one after a correction.
    placeFleet();
    EXPECT_EQ(checkFleet(ownBoard), FleetCheck::Valid);
    EXPECT_FALSE(machine.transcript.has("status 10 300 BATOTA...jogo invalido...reposicione."));
    // One action for each of the fleet's 25 segments. A refused fleet would add the Enter that
    // answers the refusal and further placing, and the count would no longer fit.
    ASSERT_EQ(keyboard.delays.size(), 25u);
    EXPECT_TRUE(std::all_of(keyboard.delays.begin(), keyboard.delays.end(), [](int delayMs) {
        return delayMs == 100;
    })) << "each segment after the placement pace";
}

TEST_P(ComputerGame, WinsAWholeGameFiringOnceAtEachCell) {
    setUpAWholeGame();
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

// A stand-in for a translation: every text the station shows or logs reads
// otherwise. The player follows the game's events, not its words, and
// still wins.
class OtherWords final : public TranscriptSurface {
  public:
    explicit OtherWords(TranscriptSurface& inner) : inner_(inner) {}
    void writeLine(const char* utf8, std::size_t length) override {
        std::string line(utf8, length);
        if (line.rfind("status ", 0) == 0 || line.rfind("log ", 0) == 0) {
            line = line.substr(0, line.find(' ')) + " Ceci n'est pas un texte du jeu.";
        }
        inner_.writeLine(line.data(), line.size());
    }

  private:
    TranscriptSurface& inner_;
};

TEST_P(ComputerGame, WinsWhateverTheTextsSay) {
    OtherWords otherWords(machine.transcript);
    surfaces().transcript = &otherWords;
    setUpAWholeGame();
    EXPECT_THROW(playTurns(), GameExit);
    surfaces().transcript = &machine.transcript;
    EXPECT_FALSE(
        machine.transcript.has("status 10 300 O outro jogador já era...você ganhou...Prima ENTER"));
    EXPECT_TRUE(machine.transcript.has("status Ceci n'est pas un texte du jeu."));
    EXPECT_NE(std::find(machine.transcript.events.begin(), machine.transcript.events.end(),
                        "event asked enter won"),
              machine.transcript.events.end());
    EXPECT_FALSE(peer.board.contains(CELL_SHIP)) << "every segment was hit";
}

INSTANTIATE_TEST_SUITE_P(Levels, ComputerGame,
                         ::testing::Values(LevelCase{"Easy", Level::Easy, 11},
                                           LevelCase{"HuntAndTarget", Level::HuntAndTarget, 12},
                                           LevelCase{"Strongest", Level::Strongest, 13}),
                         CaseName{});

}  // namespace

namespace {

GameEvent asked(::Prompt prompt, int number = 0) {
    return {.kind = GameEventKind::Asked, .prompt = prompt, .number = number};
}

GameEvent endingAsked(Ending ending) {
    return {.kind = GameEventKind::Asked, .prompt = ::Prompt::EnterToLeave, .ending = ending};
}

GameEvent targetCell(player::Cell cell, CellNews news) {
    return {.kind = GameEventKind::TargetCell, .x = cell.x, .y = cell.y, .cell = news};
}

// Prompts and what the player types at them, before any shot.
struct PromptCase {
    const char* name;
    GameEvent event;
    std::string keys;  // empty: nothing to type
    // Not looked at when `keys` is empty.
    int delayMs;
};

class ComputerPrompts : public ::testing::TestWithParam<PromptCase> {};

TEST_P(ComputerPrompts, AreAnsweredWithTheKeysAPersonWouldType) {
    const PromptCase& c = GetParam();
    ComputerPlayer player(Level::Strongest, 5, Pace{400, 100, 300});
    player.observe(c.event);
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
    ::testing::Values(PromptCase{"WaitingForTheOther", asked(::Prompt::AwaitPeer), "", 0},
                      PromptCase{"Receiving", asked(::Prompt::Receive, 1), "", 0},
                      PromptCase{"Refused", asked(::Prompt::FleetRefused), kEnterKey, 100},
                      PromptCase{"GaveUp", endingAsked(Ending::GaveUp), kEnterKey, 300},
                      PromptCase{"OtherGaveUp", endingAsked(Ending::PeerGaveUp), kEnterKey, 300},
                      PromptCase{"Won", endingAsked(Ending::Won), kEnterKey, 300},
                      PromptCase{"Lost", endingAsked(Ending::Lost), kEnterKey, 300},
                      PromptCase{"LinkLost", endingAsked(Ending::LinkLost), kEnterKey, 300},
                      PromptCase{"StackOverflow", asked(::Prompt::Overflow), kEnterKey, 300},
                      PromptCase{"TypingAChatLine", asked(::Prompt::ChatLine), "", 0}),
    CaseName{});

TEST(ComputerShots, WaitForTheReportOfAHitAndGoOnWithoutItWhenItNeverComes) {
    ComputerPlayer player(Level::HuntAndTarget, 9, Pace{400, 100, 400});
    player.observe(asked(::Prompt::Aim, 0));
    const std::optional<KeyAction> first = player.takeAction();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->delayMs, 400);
    ASSERT_EQ(first->keys.back(), static_cast<char>(kEnter));
    const player::Cell hit = cellOfArrows(first->keys.substr(0, first->keys.size() - 1));

    // The answer is a hit; its report has not come yet, and a sinking
    // report would mark the water round the cursor: the cursor stays.
    player.observe(targetCell(hit, CellNews::Hit));
    player.observe(asked(::Prompt::Aim, 1));
    EXPECT_FALSE(player.takeAction().has_value());
    EXPECT_TRUE(player.awaitingReport());

    player.reportOverdue();
    const std::optional<KeyAction> second = player.takeAction();
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(player.awaitingReport());
}

TEST(ComputerShots, AfterTheLastSinkingFireOnlyWhereTheStationShowsUntriedWater) {
    // The half-turn goes on after the fleet is sunk; the station refuses a
    // shot at water it marked beside a sunk ship, so the player must not
    // choose one, or it would be asked for that shot for ever.
    ComputerPlayer player(Level::Easy, 7, Pace{0, 0, 0});
    player::Cell cursor;
    std::set<int> fired;
    auto fire = [&](int number) {
        player.observe(asked(::Prompt::Aim, number));
        const std::optional<KeyAction> action = player.takeAction();
        if (!action) return false;
        const player::Cell step = cellOfArrows(action->keys.substr(0, action->keys.size() - 1));
        cursor.x += step.x;
        cursor.y += step.y;
        fired.insert(cursor.x * kBoardSize + cursor.y);
        return true;
    };
    // Five sinkings of five segments: the whole fleet, as far as it knows.
    for (int ship = 0; ship < 5; ++ship) {
        ASSERT_TRUE(fire(ship % 3)) << "ship " << ship;
        player.observe(targetCell(cursor, CellNews::Hit));
        player.observe({.kind = GameEventKind::ShipReported,
                        .x = cursor.x,
                        .y = cursor.y,
                        .ship = ShipNews::Sunk,
                        .shipSize = 5});
    }
    int marked = 0;
    while (fired.count(marked) != 0) ++marked;
    player.observe(
        targetCell(player::Cell{marked / kBoardSize, marked % kBoardSize}, CellNews::SunkWater));
    ASSERT_TRUE(fire(2));
    EXPECT_NE(cursor.x * kBoardSize + cursor.y, marked) << "water the station marked";
    EXPECT_EQ(fired.size(), 6u) << "a cell not fired at before";
}

TEST(ComputerShots, AReportEndsTheWaitAndNoCellIsFiredAtTwice) {
    ComputerPlayer player(Level::Strongest, 3, Pace{0, 0, 0});
    std::set<int> fired;
    player::Cell cursor;
    for (int shot = 0; shot < 40; ++shot) {
        player.observe(asked(::Prompt::Aim, shot % 3));
        std::optional<KeyAction> action = player.takeAction();
        if (!action) {
            // A hit waits for its report.
            ASSERT_TRUE(player.awaitingReport());
            player.observe({.kind = GameEventKind::ShipReported,
                            .x = cursor.x,
                            .y = cursor.y,
                            .ship = ShipNews::Floats,
                            .shipSize = 5});
            action = player.takeAction();
        }
        ASSERT_TRUE(action.has_value()) << "shot " << shot;
        const player::Cell step = cellOfArrows(action->keys.substr(0, action->keys.size() - 1));
        cursor.x += step.x;
        cursor.y += step.y;
        EXPECT_TRUE(fired.insert(cursor.x * kBoardSize + cursor.y).second)
            << "(" << cursor.x << ", " << cursor.y << ") again";
        // Every fifth shot hits; the rest fall in water.
        player.observe(targetCell(cursor, shot % 5 == 0 ? CellNews::Hit : CellNews::Water));
    }
}

// --- at an end that offers a new game ---------------------------------------------------

GameEvent told(GameEventKind kind, int number = 0) {
    return {.kind = kind, .number = number};
}

struct ChoiceCase {
    const char* name;
    std::vector<GameEvent> events;  // in the order the station tells them
    std::string keys;               // what it types last; empty: nothing, and nothing still due
};

const ChoiceCase kChoiceCases[] = {
    // Two computer players, or a station without the after-game: no offer.
    {"NotOffered", {endingAsked(Ending::Won)}, kEnterKey},
    {"OfferedItWaits", {told(GameEventKind::NewGameOffered), endingAsked(Ending::Lost)}, ""},
    {"TheOtherWantsANewGame",
     {told(GameEventKind::NewGameOffered), endingAsked(Ending::Lost),
      told(GameEventKind::PeerWantsNewGame)},
     "n"},
    {"TheOtherLeft",
     {told(GameEventKind::NewGameOffered), endingAsked(Ending::GaveUp),
      told(GameEventKind::PeerLeft)},
     kEnterKey},
};

class ComputerChoices : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ComputerChoices, FollowTheOtherPlayersChoice) {
    const ChoiceCase& c = GetParam();
    ComputerPlayer player(Level::Easy, 5, Pace{400, 100, 300});
    std::optional<KeyAction> last;
    for (const GameEvent& event : c.events) {
        player.observe(event);
        if (std::optional<KeyAction> action = player.takeAction()) last = std::move(action);
    }
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->keys, c.keys);
    EXPECT_EQ(last->delayMs, c.keys.empty() ? 0 : 300);
}

INSTANTIATE_TEST_SUITE_P(Ends, ComputerChoices, ::testing::ValuesIn(kChoiceCases), CaseName{});

// The fleet its placement keys put down on a new board, the cursor at (0, 0).
Board placedFleet(ComputerPlayer& player) {
    Board board{kOwnBoardX, kOwnBoardY};
    player::Cell cursor;
    for (int number = 1; number <= 25; ++number) {
        player.observe(asked(::Prompt::PlaceSegment, number));
        const std::optional<KeyAction> action = player.takeAction();
        if (!action) return board;
        const player::Cell step = cellOfArrows(action->keys.substr(0, action->keys.size() - 1));
        cursor.x += step.x;
        cursor.y += step.y;
        board.set(cursor.x, cursor.y, CELL_SHIP);
    }
    return board;
}

TEST(ComputerNewGame, ForgetsTheLastGameAndPlacesAWholeFleetOnTheNewBoard) {
    ComputerPlayer player(Level::Strongest, 21, Pace{0, 0, 0});
    const Board first = placedFleet(player);
    EXPECT_EQ(checkFleet(first), FleetCheck::Valid);
    player.observe(asked(::Prompt::Aim, 0));
    ASSERT_TRUE(player.takeAction().has_value());
    player.observe(told(GameEventKind::NewGameOffered));
    player.observe(endingAsked(Ending::GaveUp));
    player.observe(told(GameEventKind::PeerWantsNewGame));
    ASSERT_TRUE(player.takeAction().has_value());
    // The new board's cursor starts in the corner: a player that kept its
    // own where the last placement left it would steer off the fleet.
    player.observe(told(GameEventKind::NewGameBegins, 2));
    const Board second = placedFleet(player);
    EXPECT_EQ(checkFleet(second), FleetCheck::Valid);
    EXPECT_FALSE(
        std::equal(std::begin(first.cells), std::end(first.cells), std::begin(second.cells)))
        << "a fleet of its own for each game";
    // At the next end, offered again, it waits again.
    player.observe(told(GameEventKind::NewGameOffered));
    player.observe(endingAsked(Ending::Won));
    const std::optional<KeyAction> atTheEnd = player.takeAction();
    ASSERT_TRUE(atTheEnd.has_value());
    EXPECT_EQ(atTheEnd->keys, "");
}

}  // namespace
