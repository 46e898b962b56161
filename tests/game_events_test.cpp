// The events the game tells its observers at each moment of a game, as
// the transcript writes them: what it asks for, and what became of the
// target board's cells.

#include "game/game_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/dispatcher.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/placement.h"
#include "game/ready_wait.h"
#include "game/stack_overflow.h"
#include "game/turns.h"
#include "link/framing.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "testing/player_keys.h"
#include "tests/support/peer_game_test.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/test_cases.h"

namespace {

// What a moment of the game needs: the machine and the other station.
struct Stage {
    FakeMachine& machine;
    ScriptedPeer& peer;
    // Escape and then Enter, queued behind the keys already waiting for an idle moment. It gives a
    // game that would wait for ever a way to end.
    void thenGiveUp() { machine.keyboard.typeWhenIdle(kEscapeKey + kEnterKey); }
    // Runs the game until its way out.
    void run(const std::function<void()>& moment) {
        // The game leaves by throwing GameExit, which is an expected end here, as is a plain
        // return. Other exceptions pass through and fail the test.
        try {
            moment();
        } catch (const GameExit&) {
        }
    }
};

class GameEvents : public PeerGameTest {
  protected:
    void SetUp() override {
        // The base must be set up first; the fleets are then laid on both boards, so a moment can
        // start in the middle of a game.
        PeerGameTest::SetUp();
        fillBoard(ownBoard, kValidFleet);
        fillBoard(peer.board, kValidFleet);
    }
    // Holds references to members of the base class, which are built before this one and outlive
    // it.
    Stage stage{machine, peer};
};

using Moment = std::function<void(Stage&)>;

struct MomentCase {
    const char* name;
    Moment moment;
    // Other events may come in between, but an event listed twice must be seen twice.
    std::vector<std::string> events;  // in this order, among others
};

// The ship lies at column 9, row 9, which a shot names as J9.
const BoardRows kLoneShipAtTheCorner = {"..........", "..........", "..........", "..........",
                                        "..........", "..........", "..........", "..........",
                                        "..........", ".........S"};
// Five ships of five segments, 25 in all, with an empty row between them. The fleet is complete
// but is turned down.
const BoardRows kFivesInARow = {"SSSSS.....", "..........", "SSSSS.....", "..........",
                                "SSSSS.....", "..........", "SSSSS.....", "..........",
                                "SSSSS.....", ".........."};

// Each moment is stored as a function and runs only inside its test, when the fixture exists. Keys
// and peer messages are set up before the run, because the run returns only once the game has
// ended.
const MomentCase kMoments[] = {
    {"PlacingTheFirstSegment",
     [](Stage& t) {
         // SetUp has filled this board, and placing has to start from an empty one.
         ownBoard = Board(kOwnBoardX, kOwnBoardY);
         t.machine.keyboard.type(kEscapeKey + kEnterKey);
         t.run(placeFleet);
     },
     {"event asked place 1", "event cursor own 0 0", "event cursor none",
      "event asked enter gave-up"}},
    {"AFleetRefused",
     [](Stage& t) {
         ownBoard = Board(kOwnBoardX, kOwnBoardY);
         t.machine.keyboard.type(placementKeys(kFivesInARow));
         // A key for the refusal to be dismissed with. The 25th segment is then asked for again,
         // which is why that event is listed on both sides of the refusal.
         t.machine.keyboard.typeWhenIdle("x");
         t.thenGiveUp();
         t.run(placeFleet);
     },
     {"event asked place 25", "event asked fleet-refused", "event asked place 25"}},
    {"AimingAndAMiss",
     [](Stage& t) {
         // The aim starts at 0 0 and goes to column 3, row 1; the events give the column first as
         // well. The shot raises the number in the aim event from 0 to 1.
         t.machine.keyboard.typeWhenIdle(arrowsBetween(0, 0, 3, 1) + kEnterKey);
         t.thenGiveUp();
         t.run(playTurns);
     },
     {"event asked aim 0", "event cursor target 0 0", "event cursor target 3 1",
      "event target 3 1 water", "event asked aim 1"}},
    {"AHitAndItsReport",
     [](Stage& t) {
         t.machine.keyboard.typeWhenIdle(arrowsBetween(0, 0, 4, 0) + kEnterKey);
         t.peer.onText = [&t](const std::string& text) {
             // Column 4, row 0 is sent as E0. The report goes out only for that shot, and its ship
             // event is expected after the next aim has been asked for.
             if (text == "TIROE0") t.peer.send("COMP Acertou num barco de 5 canos.");
         };
         t.thenGiveUp();
         t.run(playTurns);
     },
     {"event target 4 0 hit", "event asked aim 1", "event ship 4 0 floats 5"}},
    {"ASinking",
     [](Stage& t) {
         // Replaces the fleet from SetUp, so that this single hit sinks a whole ship. The cells to
         // its left and above it must then be told as sunk-water.
         fillBoard(t.peer.board, kLoneShipAtTheCorner);
         t.machine.keyboard.typeWhenIdle(arrowsBetween(0, 0, 9, 9) + kEnterKey);
         t.peer.onText = [&t](const std::string& text) {
             if (text == "TIROJ9") t.peer.send("AFUN Afundou um barco de 1 canos.");
         };
         t.thenGiveUp();
         t.run(playTurns);
     },
     {"event target 9 9 hit", "event ship 9 9 sunk 1", "event target 8 9 sunk-water",
      "event target 9 8 sunk-water"}},
    {"Receiving",
     [](Stage& t) {
         // Makes the station start by receiving instead of aiming.
         myTurn = 0;
         t.thenGiveUp();
         t.run(playTurns);
     },
     {"event asked receive 0", "event asked enter gave-up"}},
    {"WaitingForTheOtherFleet",
     [](Stage& t) {
         t.thenGiveUp();
         t.run(exchangeReady);
     },
     {"event asked await-peer", "event asked enter gave-up"}},
    {"AChatLine",
     [](Stage& t) {
         myTurn = 0;
         // The chat line must not use up the turn: the same receive 0 is expected before and after
         // it.
         t.machine.keyboard.typeWhenIdle("dola" + kEnterKey);
         t.thenGiveUp();
         t.run(playTurns);
     },
     {"event asked receive 0", "event asked chat", "event asked receive 0"}},
    {"Won",
     [](Stage& t) {
         myTurn = 0;
         // Sent before the game runs, so the message is already there at the first receive. The
         // Enter answers the closing prompt.
         t.peer.send("END");
         t.machine.keyboard.typeWhenIdle(kEnterKey);
         t.run(playTurns);
     },
     {"event asked enter won"}},
    {"TheOtherGaveUp",
     [](Stage& t) {
         myTurn = 0;
         t.peer.send("ESC");
         t.machine.keyboard.typeWhenIdle(kEnterKey);
         t.run(playTurns);
     },
     {"event asked enter peer-gave-up"}},
    {"Lost",
     [](Stage& t) {
         t.machine.keyboard.type(kEnterKey);
         t.run(endDefeated);
     },
     {"event asked enter lost"}},
    {"LinkLost",
     [](Stage& t) {
         myTurn = 0;
         // Cut before the run, so that the loss is met while waiting for the other station's shot.
         t.machine.cable.endA().cut();
         t.machine.keyboard.typeWhenIdle(kEnterKey);
         t.run(playTurns);
     },
     {"event asked enter link-lost"}},
    {"Overflow",
     [](Stage& t) {
         t.machine.keyboard.type("x");
         t.run([] { reportStackOverflow(3, 4); });
     },
     {"event asked overflow"}},
};

class GameMoments : public GameEvents, public ::testing::WithParamInterface<MomentCase> {};

TEST_P(GameMoments, TellTheirEventsInOrder) {
    const MomentCase& c = GetParam();
    c.moment(stage);
    const std::vector<std::string>& seen = machine.transcript.events;
    // The search for each event starts just after the one found before, which is what checks the
    // order.
    auto from = seen.begin();
    for (const std::string& expected : c.events) {
        from = std::find(from, seen.end(), expected);
        // Must stop the test here, because the iterator may not be moved on from the end.
        ASSERT_NE(from, seen.end()) << "missing, or out of order: " << expected << "\n"
                                    << ::testing::PrintToString(seen);
        ++from;
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, GameMoments, ::testing::ValuesIn(kMoments), CaseName{});

// An answer no station sends leaves the cell unknown: nothing is told.
TEST_F(GameEvents, AnAnswerNoStationSendsTellsNothing) {
    // Takes the place of the scripted peer's own handler, which would otherwise answer the shot
    // properly.
    machine.peer().onReceive = [&](MemoryCableEnd& self, const std::string& written) {
        self.takeInbox();
        // rfind with position 0 tests for a prefix only. The reply is a cell value that is not a
        // valid answer to a shot.
        if (written.rfind("TIRO", 0) == 0) peer.sendRaw(std::string(1, char{CELL_CURSOR}));
    };
    machine.keyboard.typeWhenIdle(kEnterKey);
    stage.thenGiveUp();
    stage.run(playTurns);
    const auto& events = machine.transcript.events;
    // Without this the count of zero below would also hold if no shot had been fired at all.
    EXPECT_NE(std::find(events.begin(), events.end(), "event asked aim 1"), events.end())
        << "the shot counted";
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(),
                      [](const std::string& line) { return line.rfind("event target", 0) == 0; }),
        0);
}

}  // namespace
