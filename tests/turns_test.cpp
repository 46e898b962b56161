/*
 * Plays turns of the game against a scripted peer and checks what is sent, what the boards hold
 * and which statuses appear. A test queues the player's keys and the peer's texts first, then
 * calls playTurns, which works through them until the game ends: giving up or a lost link comes
 * out as GameExit, a defeat as a plain return. Boards, transcript and peer.texts are read
 * afterwards. Where the usual answers of the peer do not fit, a test replaces onReceive and
 * answers by hand. The salvo is ours unless myTurn is set to 0.
 */
#include "game/turns.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/look.h"
#include "game/turn_order.h"
#include "link/framing.h"
#include "screen/console.h"
#include "screen/graphics.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "testing/player_keys.h"
#include "tests/support/peer_game_test.h"
#include "tests/support/test_cases.h"

namespace {

class Turns : public PeerGameTest {
  protected:
    // GoogleTest calls just this override, so the set-up of the base has to be called by hand, and
    // ahead of the two fleets.
    void SetUp() override {
        PeerGameTest::SetUp();
        fillBoard(ownBoard, kValidFleet);
        fillBoard(peer.board, kValidFleet);
    }
    // The player steers to a cell and fires, once the prompt waits.
    void fireAt(int fromX, int fromY, int x, int y) {
        // The cursor stays where the last shot was fired, so fromX and fromY must name that cell,
        // or (0, 0) at the start. A wrong start steers the arrows to another cell.
        machine.keyboard.typeWhenIdle(arrowsBetween(fromX, fromY, x, y) + kEnterKey);
    }
    // Escape gives up and Enter answers the closing text that waits for it; playTurns then leaves
    // by GameExit. It is queued last, as the way out once the scripted keys are used up.
    void thenGiveUp() { machine.keyboard.typeWhenIdle(kEscapeKey + kEnterKey); }
};

TEST_F(Turns, ThreeShotsAreSentStoredAndNumberedFromZero) {
    setLook(Look::Design);  // spends a shot on a cell already hit
    fireAt(0, 0, 3, 1);     // water: column 3, row B
    fireAt(3, 1, 4, 0);     // a segment of the five-ship
    fireAt(4, 0, 4, 0);     // the same cell again
    thenGiveUp();
    EXPECT_THROW(playTurns(), GameExit);
    ASSERT_GE(peer.texts.size(), 3u);
    // The column goes out as a letter and the row as a digit: (3, 1) becomes TIROD1.
    EXPECT_EQ(peer.texts[0], "TIROD1");
    EXPECT_EQ(peer.texts[1], "TIROE0");
    EXPECT_EQ(peer.texts[2], "TIROE0");
    EXPECT_EQ(targetBoard.get(3, 1), CELL_MISS);
    EXPECT_EQ(targetBoard.get(4, 0), CELL_HIT) << "the second answer replaces the first";
    const auto shown = statuses();
    const std::vector<std::string> expected = {"ENVIAR TIRO 0", "ENVIAR TIRO 1", "ENVIAR TIRO 2",
                                               "A RECEBER o TIRO 0"};
    // The four statuses have to follow one another without a gap; others may stand before or
    // after. The fourth shows the turn passing to the peer after the third shot.
    EXPECT_TRUE(std::search(shown.begin(), shown.end(), expected.begin(), expected.end()) !=
                shown.end());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "ENVIAR TIRO 3"), 0);
}

TEST_F(Turns, AMessageBeforeTheAnswerIsActedOnAndTheAnswerStillStored) {
    // Slips a chat text in between the shot and its one-byte answer. The answer has no frame
    // around it, so the wait must take the text out whole and not read its letters as a cell
    // value.
    machine.peer().onReceive = [&](MemoryCableEnd& self, const std::string& written) {
        self.takeInbox();
        if (written.rfind("TIRO", 0) == 0) {
            peer.sendRaw("MENSAGE viva#MENSAGE viva#*");
            peer.sendRaw(std::string(1, static_cast<char>(CELL_MISS)));
        }
    };
    fireAt(0, 0, 3, 1);
    thenGiveUp();
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_TRUE(machine.transcript.has("log 10 <other> viva"));
    EXPECT_EQ(targetBoard.get(3, 1), CELL_MISS);
    EXPECT_TRUE(machine.transcript.has("status 10 300 ENVIAR TIRO 1"));
}

TEST_F(Turns, EscapeWhileTheAnswerIsAwaitedGivesUp) {
    // The peer takes the shot and says nothing, which holds the game in the wait for an answer;
    // the keys are therefore typed in any wait, not at the prompt.
    machine.peer().onReceive = [](MemoryCableEnd& self, const std::string&) { self.takeInbox(); };
    fireAt(0, 0, 1, 1);
    machine.keyboard.typeInAnyWait("x");  // other keys are dropped
    machine.keyboard.typeInAnyWait(kEscapeKey + kEnterKey);
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_TRUE(machine.transcript.has("status 10 300 Desistiu de jogar...Prima tecla ENTER."));
    EXPECT_EQ(targetBoard.get(1, 1), CELL_WATER) << "no answer, no shot counted";
}

TEST_F(Turns, ALostLinkWhileTheAnswerIsAwaitedEndsWithItsText) {
    machine.peer().onReceive = [&](MemoryCableEnd& self, const std::string&) {
        self.takeInbox();
        // Cutting inside the handler puts the loss after the shot has arrived, so it is met in the
        // wait for the answer and not while sending.
        machine.cable.endA().cut();
    };
    fireAt(0, 0, 1, 1);
    machine.keyboard.typeInAnyWait(kEnterKey);
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_TRUE(machine.transcript.has(
        "status 10 300 Ligação perdida com o outro computador...prima ENTER"));
}

TEST_F(Turns, ReceivingHalfTurnCountsTheShotsAnswered) {
    // Starts with the peer's salvo. Its shots are queued before playTurns runs, and our prompt
    // comes after the third.
    myTurn = 0;
    machine.keyboard.typeWhenIdle("q");  // dropped
    peer.send("TIROA0");
    peer.send("TIROB1");
    peer.send("TIROC2");
    thenGiveUp();
    EXPECT_THROW(playTurns(), GameExit);
    const auto shown = statuses();
    const std::vector<std::string> expected = {"A RECEBER o TIRO 0", "A RECEBER o TIRO 1",
                                               "A RECEBER o TIRO 2", "ENVIAR TIRO 0"};
    EXPECT_TRUE(std::search(shown.begin(), shown.end(), expected.begin(), expected.end()) !=
                shown.end());
    // The own board marks a shot in water with CELL_SPLASH, while the target board uses CELL_MISS
    // for the same result.
    EXPECT_EQ(ownBoard.get(0, 0), CELL_HIT);
    EXPECT_EQ(ownBoard.get(1, 1), CELL_SPLASH);
}

TEST_F(Turns, AHalfTurnAnswersThreeShotsAndNoMore) {
    // Ten shots at row B, open water in our fleet: a station that keeps
    // to the turn order sends three, so the rest are dropped, during our
    // own shots too.
    myTurn = 0;
    for (int x = 0; x < kBoardSize; ++x)
        peer.send(std::string("TIRO") + static_cast<char>('A' + x) + "1");
    thenGiveUp();
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_TRUE(machine.transcript.has("status 10 300 ENVIAR TIRO 0"));
    for (int x = 0; x < kBoardSize; ++x) {
        EXPECT_EQ(ownBoard.get(x, 1), x < 3 ? CELL_SPLASH : CELL_WATER) << "column " << x;
    }
}

TEST_F(Turns, AFleetWithNoIntactSegmentLosesAndSendsEnd) {
    fillBoard(ownBoard, {"XXXXX.....", "..........", "..........", "..........", "..........",
                         "..........", "..........", "..........", "..........", ".........."});
    // The loss is found without a key or a shot, and it ends playTurns by a plain return, so no
    // GameExit is expected.
    playTurns();
    EXPECT_TRUE(machine.transcript.has("status 10 300 you loose...finidi"));
    EXPECT_EQ(peer.texts, std::vector<std::string>{"END"});
}

TEST_F(Turns, ADefeatWhoseEndIsNeverAcknowledgedStillEnds) {
    fillBoard(ownBoard, {"XXXXX.....", "..........", "..........", "..........", "..........",
                         "..........", "..........", "..........", "..........", ".........."});
    peer.acknowledges = false;
    playTurns();
    EXPECT_TRUE(machine.transcript.has("status 10 300 you loose...finidi"));
    // END goes out three times before the sender gives up. The parentheses keep the macro from
    // splitting its argument at the commas in the braces.
    EXPECT_EQ(peer.texts, (std::vector<std::string>{"END", "END", "END"}));
}

struct PeekKeyCase {
    const char* name;
    int shotsBefore;  // shots fired before the key
    bool peekUsedBefore;
    // A std::string and not a pointer, because one key begins with a zero byte, which would end a
    // C string.
    std::string key;
    bool downloads;
};

class PeekKeys : public Turns, public ::testing::WithParamInterface<PeekKeyCase> {};

TEST_P(PeekKeys, StarOnlyAtTheThirdShotOnceAndNoShotSpent) {
    const PeekKeyCase& c = GetParam();
    peekUsed = c.peekUsedBefore ? 1 : 0;
    // Each shot starts from the column of the one before: for two shots the moves are (0, 0) to
    // (0, 0), then (0, 0) to (1, 0).
    for (int shot = 0; shot < c.shotsBefore; ++shot) fireAt(shot > 0 ? shot - 1 : 0, 0, shot, 0);
    machine.keyboard.typeWhenIdle(c.key);
    thenGiveUp();
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_EQ(peer.count("PEEK"), c.downloads ? 10 : 0);
    EXPECT_EQ(peer.count("TIRO"), c.shotsBefore) << "the key spent no shot";
    const std::string prompt = "status 10 300 ENVIAR TIRO " + std::to_string(c.shotsBefore);
    // Once before the key and once after it; a counted shot would have moved the prompt on to the
    // next number.
    EXPECT_GE(std::count(machine.transcript.lines.begin(), machine.transcript.lines.end(), prompt),
              2)
        << "the same prompt shows again afterwards";
}

INSTANTIATE_TEST_SUITE_P(Cases, PeekKeys,
                         ::testing::Values(PeekKeyCase{"StarAtFirstShot", 0, false, "*", false},
                                           PeekKeyCase{"StarAtSecondShot", 1, false, "*", false},
                                           PeekKeyCase{"StarAtThirdShot", 2, false, "*", true},
                                           PeekKeyCase{"StarOnceUsed", 2, true, "*", false},
                                           PeekKeyCase{"F5ActsAsQuestionMark", 0, false,
                                                       std::string("\0?", 2), false}),
                         CaseName{});

TEST_F(Turns, PeekCopiesTheOtherBoardColumnByColumnAndQuestionMarkShowsItAgain) {
    fillBoard(peer.board, {"X~SSS.....", "..........", "..........", "..........", "..........",
                           "..........", "..........", "..........", "..........", ".........S"});
    fireAt(0, 0, 0, 0);
    fireAt(0, 0, 1, 0);
    machine.keyboard.typeWhenIdle("*");
    machine.keyboard.typeWhenIdle("?");
    thenGiveUp();
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_EQ(boardRows(peekBoard), boardRows(peer.board));
    for (char letter = 'A'; letter <= 'J'; ++letter) {
        EXPECT_TRUE(machine.transcript.has(std::string("status 10 300 PEEK") + letter));
    }
    EXPECT_EQ(peekUsed, 1);
    // The middle of cell (9, 9): cells are 25 pixels wide and the board starts at (40, 20), which
    // gives pixel (277, 257). The peer has a ship segment there.
    EXPECT_EQ(screenBuffer().at(40 + 25 * 9 + 12, 20 + 25 * 9 + 12), CELL_SHIP)
        << "the copy stands over the own board";
}

TEST_F(Turns, ARepeatedPeekRequestDoesNotShiftTheCopy) {
    fillBoard(peer.board, {"SSSSSSSSSS", "..........", "..........", "..........", "..........",
                           "..........", "..........", "..........", "..........", ".........."});
    // The first request's acknowledgement comes too late: the request goes
    // again, and the other station answers both.
    int requestsForA = 0;
    // Takes over the answers of the peer. The first PEEKA gets none and the second gets two, each
    // an '&' and ten cells. The surplus eleven bytes must be dropped: left in the line, they would
    // be read as the answer to PEEKB, and the last column would still be waiting when the third
    // shot is fired.
    machine.peer().onReceive = [&](MemoryCableEnd& self, const std::string& written) {
        self.takeInbox();
        if (written.rfind("PEEKA#", 0) == 0 && ++requestsForA == 1) return;  // answered later
        if (written.rfind("PEEK", 0) == 0) {
            const int x = written[4] - 'A';
            std::string column;
            for (int y = 0; y < kBoardSize; ++y) column += static_cast<char>(peer.board.get(x, y));
            const int copies = (x == 0) ? 2 : 1;
            for (int i = 0; i < copies; ++i) peer.sendRaw("&" + column);
        }
        if (written.rfind("TIRO", 0) == 0)
            peer.sendRaw(std::string(1, static_cast<char>(CELL_MISS)));
    };
    fireAt(0, 0, 0, 0);
    fireAt(0, 0, 1, 0);
    machine.keyboard.typeWhenIdle("*");
    fireAt(1, 0, 5, 5);
    thenGiveUp();
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_EQ(requestsForA, 2);
    EXPECT_EQ(boardRows(peekBoard), boardRows(peer.board)) << "every column is the one asked for";
    EXPECT_EQ(targetBoard.get(5, 5), CELL_MISS) << "the extra answer was not the third shot's";
}

TEST_F(Turns, ALostAcknowledgementIsNoticedFromTheAnswerItself) {
    // Unlike END, which nothing follows, a PEEK request is answered with cells, and their arrival
    // proves that the request got through.
    peer.acknowledges = false;  // the '&' never comes, the cells do
    fireAt(0, 0, 0, 0);
    fireAt(0, 0, 1, 0);
    machine.keyboard.typeWhenIdle("*");
    thenGiveUp();
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_EQ(peer.count("PEEK"), 10) << "no request had to go again";
    EXPECT_EQ(boardRows(peekBoard), boardRows(peer.board));
}

// Every byte the other station could put where a cell value is awaited.
// Only what a station answers is painted: a stray white would show a
// second cursor, and a click would fire at its cell.
class AnswerBytes : public Turns, public ::testing::WithParamInterface<int> {
  protected:
    // The other station answers every shot with `shotAnswer` and every
    // cell of a column with `peekCell`.
    void answerWith(std::uint8_t shotAnswer, std::uint8_t peekCell) {
        // The two bytes are captured by copy: the handler runs inside playTurns, when answerWith
        // has returned and its parameters are gone.
        machine.peer().onReceive = [=, this](MemoryCableEnd& self, const std::string& written) {
            self.takeInbox();
            if (written.rfind("PEEK", 0) == 0) peer.sendRaw("&" + std::string(10, peekCell));
            if (written.rfind("TIRO", 0) == 0) peer.sendRaw(std::string(1, shotAnswer));
        };
    }
};

TEST_P(AnswerBytes, OnlyAValueAStationAnswersIsPainted) {
    const auto value = static_cast<std::uint8_t>(GetParam());
    // The two sets differ: 9 is good as an answer to a shot but not in a copied board, and 1 the
    // other way round. With 9, the target board therefore shows the value while peekBoard keeps
    // water.
    const bool answered = value == 8 || value == 9 || value == 12 || value == 14;
    const bool ownBoardValue = value == 1 || value == 8 || value == 12 || value == 14;
    answerWith(value, value);
    // Two shots come first because '*' downloads at the third shot and not before.
    fireAt(0, 0, 3, 1);
    fireAt(3, 1, 3, 2);
    machine.keyboard.typeWhenIdle("*");
    thenGiveUp();
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_EQ(targetBoard.get(3, 1), answered ? value : CELL_WATER);
    EXPECT_EQ(targetBoard.get(3, 2), answered ? value : CELL_WATER);
    EXPECT_TRUE(machine.transcript.has("status 10 300 ENVIAR TIRO 2"))
        << "the shots count, as they did at the other station";
    EXPECT_EQ(peekBoard.get(4, 7), ownBoardValue ? value : CELL_WATER);
}

// Bytes from 16 up are never taken for a cell: they begin a text or are
// dropped as strays.
INSTANTIATE_TEST_SUITE_P(EveryCellByte, AnswerBytes, ::testing::Range(0, 16));

}  // namespace

namespace {

// A shot at a cell whose content is known tells nothing: the salvo look
// refuses it with the buzz, sends nothing and asks for the same shot again.
struct KnownCellCase {
    const char* name;
    Look look;
    char symbol;  // what the target board holds at (3, 1)
    bool sunk;    // ... and whether it is a segment of a sunk ship
    bool fired;
    char rest = '.';  // every other cell
};

// The last row fills the rest of the board with misses. With no untried cell left, refusing would
// hold the player at a prompt that no shot could satisfy, so even a known hit is fired at.
const KnownCellCase kKnownCellCases[] = {
    {"AHitIsRefused", Look::Salvo, 'S', false, false},
    {"AMissIsRefused", Look::Salvo, 'o', false, false},
    {"ASplashIsRefused", Look::Salvo, '~', false, false},
    {"AHitAgainIsRefused", Look::Salvo, 'X', false, false},
    {"ASunkSegmentIsRefused", Look::Salvo, 'S', true, false},
    {"UntriedWaterIsFired", Look::Salvo, '.', false, true},
    {"TheDesignLookFiresAtAHit", Look::Design, 'S', false, true},
    {"TheDesignLookFiresAtAMiss", Look::Design, 'o', false, true},
    {"WithNoCellLeftUntriedAHitIsFired", Look::Salvo, 'S', false, true, 'o'},
};

class KnownCells : public Turns, public ::testing::WithParamInterface<KnownCellCase> {};

TEST_P(KnownCells, AreNotShotAgain) {
    const KnownCellCase& c = GetParam();
    setLook(c.look);
    const std::string rest(kBoardSize, c.rest);
    std::string row = rest;
    row[3] = c.symbol;
    BoardRows rows;
    rows.fill(rest.c_str());
    rows[1] = row.c_str();
    fillBoard(targetBoard, rows);
    // The sunk flags run column by column: cell (3, 1) is index 3 * 10 + 1 = 31. The row strings
    // above are indexed the other way round, row first.
    if (c.sunk) theGame.targetSunk.cells[3 * kBoardSize + 1] = true;
    const std::uint8_t before = targetBoard.get(3, 1);
    fireAt(0, 0, 3, 1);
    thenGiveUp();
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_EQ(peer.count("TIRO"), c.fired ? 1 : 0);
    const auto shown = statuses();
    // Refused, the prompt for shot 0 shows, the buzz sounds and the prompt shows again until
    // Escape ends the game. Fired, it shows once and shot 1 follows.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "ENVIAR TIRO 0"), c.fired ? 1 : 2)
        << "a refused shot is asked for again";
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "ENVIAR TIRO 1"), c.fired ? 1 : 0);
    const std::vector<std::string> buzz = {"tone 1500 150", "tone 500 300"};
    EXPECT_EQ(machine.transcript.linesStartingWith("tone "),
              c.fired ? std::vector<std::string>{} : buzz);
    if (!c.fired) {
        EXPECT_EQ(targetBoard.get(3, 1), before) << "the known cell stays as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KnownCells, ::testing::ValuesIn(kKnownCellCases), CaseName{});

}  // namespace
