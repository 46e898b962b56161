/*
 * Runs steerCursor against a fake keyboard, screen and line. Each test places the cursor, queues
 * key bytes, then calls steerCursor, which works through the keys until one of them ends the
 * steering and is returned. While it waits, the cell under the cursor holds CELL_CURSOR, and the
 * tests check that its former value is back afterwards. Work done during the wait, such as chat
 * and incoming reports, is observed through whenWaiting, which looks at the state in mid-wait and
 * then supplies the last key.
 */
#include "game/steer_cursor.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/game_events.h"
#include "game/game_state.h"
#include "game/look.h"
#include "game/turn_order.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/keys.h"
#include "screen/message_panel.h"
#include "screen/surfaces.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "tests/support/prompted_game_test.h"
#include "tests/support/prompted_keyboard.h"
#include "tests/support/test_cases.h"

namespace {

// These are second bytes: an arrow arrives as a 0 followed by one of these codes.
constexpr int kUp = kArrowUp;
constexpr int kDown = kArrowDown;
constexpr int kLeft = kArrowLeft;
constexpr int kRight = kArrowRight;

// Some of everything, so that a cell written in the wrong place shows.
const BoardRows kMixed = {"S.o~X.....", "..........", "....S.....", "...o......", "..........",
                          ".....~....", "..........", ".......X..", "..........", "S........S"};

class SteeringTest : public PromptedGameTest {
  protected:
    void SetUp() override {
        // The base fixture is set up first, and the board is filled on top of what it leaves.
        PromptedGameTest::SetUp();
        fillBoard(targetBoard, kMixed);
    }

    // Sets the coordinates only. No cell changes until steerCursor puts the cursor on the board.
    void placeCursor(int x, int y) {
        targetBoard.curX = static_cast<std::int16_t>(x);
        targetBoard.curY = static_cast<std::int16_t>(y);
    }
};

// --- arrows -----------------------------------------------------------------

struct Move {
    const char* name;
    int fromX;
    int fromY;
    // A std::string can hold the zero bytes that introduce arrows, where a plain C string would
    // end at the first one.
    std::string keys;  // ends with Enter
    int toX;
    int toY;
};

class SteeringMoves : public SteeringTest, public ::testing::WithParamInterface<Move> {};

TEST_P(SteeringMoves, MoveTheCursorAndWrapAtTheEdges) {
    const Move& c = GetParam();
    placeCursor(c.fromX, c.fromY);
    // Taken before steering, so the comparison below covers all the cells and not just the start
    // and the end of the path.
    const auto before = boardRows(targetBoard);
    machine.keyboard.type(c.keys);
    EXPECT_EQ(steerCursor(targetBoard), kEnter);
    EXPECT_EQ(targetBoard.cursorX(), c.toX);
    EXPECT_EQ(targetBoard.cursorY(), c.toY);
    EXPECT_EQ(boardRows(targetBoard), before) << "every cell the cursor passed is restored";
    // An empty queue shows that every queued byte was used, with none left over from a two-byte
    // key.
    EXPECT_TRUE(machine.keyboard.keys.empty());
}

// Coordinates run from 0 to 9 and wrap on each axis by itself. Ten steps right from column 2 pass
// 9, go on at 0 and end at 2 again. In the last case the first two zeros form one extended key
// with code 0, which does nothing; the next pair is then read as Up and moves row 5 to row 4.
// Dropping a lone zero instead would shift the pairs.
INSTANTIATE_TEST_SUITE_P(
    Arrows, SteeringMoves,
    ::testing::Values(
        Move{"Up", 4, 5, bytesOf({0, kUp, kEnter}), 4, 4},
        Move{"Down", 4, 5, bytesOf({0, kDown, kEnter}), 4, 6},
        Move{"Left", 4, 5, bytesOf({0, kLeft, kEnter}), 3, 5},
        Move{"Right", 4, 5, bytesOf({0, kRight, kEnter}), 5, 5},
        Move{"UpFromRowZeroWrapsToNine", 3, 0, bytesOf({0, kUp, kEnter}), 3, 9},
        Move{"DownFromRowNineWrapsToZero", 3, 9, bytesOf({0, kDown, kEnter}), 3, 0},
        Move{"LeftFromColumnZeroWrapsToNine", 0, 6, bytesOf({0, kLeft, kEnter}), 9, 6},
        Move{"RightFromColumnNineWrapsToZero", 9, 6, bytesOf({0, kRight, kEnter}), 0, 6},
        Move{"CornerBothWays", 0, 0, bytesOf({0, kUp, 0, kLeft, kEnter}), 9, 9},
        Move{"TenRightsComeBack", 2, 2,
             bytesOf({0, kRight, 0, kRight, 0, kRight, 0, kRight, 0,     kRight, 0, kRight,
                      0, kRight, 0, kRight, 0, kRight, 0, kRight, kEnter}),
             2, 2},
        Move{"ExtendedZeroIsIgnored", 4, 5, bytesOf({0, 0, 0, kUp, kEnter}), 4, 4}),
    CaseName{});

// The position lives in the board between calls: the first call wraps (9, 9) to (0, 9), and the
// second goes on from there to (0, 0).
TEST_F(SteeringTest, NextCallStartsWhereTheCursorWasLeft) {
    placeCursor(9, 9);
    machine.keyboard.type(bytesOf({0, kRight, kEnter}));
    EXPECT_EQ(steerCursor(targetBoard), kEnter);
    machine.keyboard.type(bytesOf({0, kDown, kEnter}));
    EXPECT_EQ(steerCursor(targetBoard), kEnter);
    EXPECT_EQ(targetBoard.cursorX(), 0);
    EXPECT_EQ(targetBoard.cursorY(), 0);
}

TEST_F(SteeringTest, SteersALocalBoardAsWell) {
    // A board with its own screen origin shows that steering works on the board it is given and
    // not just on the fixture's two.
    Board board(40, 20);
    board.curX = 0;
    board.curY = 0;
    machine.keyboard.type(bytesOf({0, kUp, 0, kLeft, '*'}));
    EXPECT_EQ(steerCursor(board), '*');
    EXPECT_EQ(board.cursorX(), 9);
    EXPECT_EQ(board.cursorY(), 9);
    EXPECT_EQ(board.contains(CELL_CURSOR), 0);
    // The cell's origin is the board's origin plus nine pitches each way. The 12 added to both
    // coordinates picks a point inside the cell, away from its corner.
    EXPECT_EQ(screenBuffer().at(40 + 9 * kCellPitch + 12, 20 + 9 * kCellPitch + 12), CELL_WATER);
}

// What the mouse learns of the cursor: where it stands at every wait for a
// key, and that none is steered once the key came.
class CursorEvents : public GameObserver {
  public:
    // Events are kept as text in order of arrival, such as "target 9,9" or "hidden", so that one
    // comparison checks board, position and sequence together.
    std::vector<std::string> seen;
    void onGameEvent(const GameEvent& event) override {
        const char* board = event.board == BoardName::Own ? "own" : "target";
        seen.push_back(event.kind == GameEventKind::CursorShown
                           ? std::string(board) + " " + std::to_string(event.x) + "," +
                                 std::to_string(event.y)
                           : std::string("hidden"));
    }
};

TEST_F(SteeringTest, TellsObserversWhereTheCursorWaits) {
    CursorEvents events;
    // The observer is a local object registered by address, so it has to be removed before the
    // test ends.
    addGameObserver(&events);
    placeCursor(9, 9);
    machine.keyboard.type(bytesOf({0, kRight, 0, kDown, kEnter}));
    EXPECT_EQ(steerCursor(targetBoard), kEnter);
    ownBoard.curX = 2;
    ownBoard.curY = 3;
    machine.keyboard.type(bytesOf({'S'}));
    EXPECT_EQ(steerCursor(ownBoard), 'S');
    removeGameObserver(&events);
    // Each wait gives a shown and hidden pair. Two arrows and Enter make three pairs on the target
    // board, and the single 'S' makes the fourth on the own board.
    const std::vector<std::string> expected = {"target 9,9", "hidden", "target 0,9", "hidden",
                                               "target 0,0", "hidden", "own 2,3",    "hidden"};
    EXPECT_EQ(events.seen, expected);
}

// --- keys handed back ---------------------------------------------------------

struct Returned {
    const char* name;
    std::string keys;
    // Unsigned, so that a byte such as 200 is compared as 200 and not as a negative number.
    std::uint8_t key;
};

class SteeringReturns : public SteeringTest, public ::testing::WithParamInterface<Returned> {};

TEST_P(SteeringReturns, HandBackTheDecidingKeyWithTheBoardRestored) {
    const Returned& c = GetParam();
    placeCursor(2, 0);  // over known water
    const auto before = boardRows(targetBoard);
    // The extra bytes must still be queued afterwards, which shows that steering reads nothing
    // past the deciding key.
    machine.keyboard.type(c.keys + "rest");
    EXPECT_EQ(steerCursor(targetBoard), c.key);
    EXPECT_EQ(targetBoard.cursorX(), 2);
    EXPECT_EQ(targetBoard.cursorY(), 0);
    EXPECT_EQ(boardRows(targetBoard), before);
    EXPECT_EQ(targetCellPixel(2, 0), CELL_MISS) << "the board was drawn after the key";
    EXPECT_EQ(std::string(machine.keyboard.keys.begin(), machine.keyboard.keys.end()), "rest");
    // Matters most for the two keys returned as 68, capital D and F10: only the lower-case letter
    // may start a chat.
    EXPECT_EQ(machine.takeSent(), "") << "no chat entry opened";
    EXPECT_TRUE(logLines().empty());
}

// An extended key is returned as its second byte alone, so different keys can give the same
// result: 'S' and Delete are both 83, 'D' and F10 both 68. A plain 'H' is 72, the code Up has
// after a zero, yet without the zero it is handed back and moves nothing. ArrowThenDelete steps
// right and left again, because all cases expect the cursor at (2, 0). Keys with a zero byte go
// through bytesOf, as a string literal converted to std::string would stop there.
INSTANTIATE_TEST_SUITE_P(
    Keys, SteeringReturns,
    ::testing::Values(
        Returned{"Enter", "\r", 13}, Returned{"Escape", "\x1B", 27}, Returned{"Star", "*", 42},
        Returned{"Question", "?", 63}, Returned{"UpperCaseD", "D", 68},
        Returned{"UpperCaseS", "S", 83}, Returned{"Delete", bytesOf({0, 83}), 83},
        Returned{"Home", bytesOf({0, 71}), 71}, Returned{"PageUp", bytesOf({0, 73}), 73},
        Returned{"End", bytesOf({0, 79}), 79}, Returned{"PageDown", bytesOf({0, 81}), 81},
        Returned{"Insert", bytesOf({0, 82}), 82}, Returned{"F1", bytesOf({0, 59}), 59},
        Returned{"F10", bytesOf({0, 68}), 68},
        Returned{"ExtendedZeroThenEnter", bytesOf({0, 0, kEnter}), 13},
        Returned{"ArrowThenDelete", bytesOf({0, kRight, 0, kLeft, 0, 83}), 83},
        Returned{"HighByte", bytesOf({200}), 200}, Returned{"PlainHIsNoArrow", "H", 72}),
    CaseName{});

// --- chat -------------------------------------------------------------------

TEST_F(SteeringTest, LowerCaseDOpensTheChatEntryAndIsReturned) {
    placeCursor(4, 2);  // over an intact ship
    const auto before = boardRows(targetBoard);
    // The 'd' opens the entry, "hi" is its text, and the Enter closes the entry and not the
    // steering. That is why the result is 'd' and not kEnter.
    machine.keyboard.type("dhi\r");
    EXPECT_EQ(steerCursor(targetBoard), 'd');
    EXPECT_EQ(machine.takeSent(), plainFrame("MENSAGE hi"));
    EXPECT_EQ(logLines(), std::vector<std::string>{"log 14 <ME> hi"});
    EXPECT_EQ(targetBoard.cursorX(), 4);
    EXPECT_EQ(targetBoard.cursorY(), 2);
    EXPECT_EQ(targetBoard.contains(CELL_CURSOR), 0);
    EXPECT_EQ(boardRows(targetBoard), before);
    EXPECT_EQ(targetCellPixel(4, 2), CELL_SHIP);
}

TEST_F(SteeringTest, CursorStaysWhiteWhileTheChatLineIsTyped) {
    setLook(Look::Design);  // the white cursor cell
    placeCursor(4, 2);
    int cellWhileTyping = -1;
    int pixelWhileTyping = -1;
    // The queue runs dry after the 'h', so the callback looks at the board in the middle of the
    // chat line. The Enter supplied afterwards completes it.
    machine.keyboard.type("dh");
    whenWaiting(
        [&] {
            cellWhileTyping = targetBoard.get(4, 2);
            pixelWhileTyping = targetCellPixel(4, 2);
        },
        "\r");
    EXPECT_EQ(steerCursor(targetBoard), 'd');
    EXPECT_EQ(cellWhileTyping, CELL_CURSOR);
    EXPECT_EQ(pixelWhileTyping, CELL_CURSOR);
    EXPECT_EQ(targetBoard.get(4, 2), CELL_SHIP);
}

// --- while it waits -----------------------------------------------------------

TEST_F(SteeringTest, CursorCellShowsWhiteWhileWaitingAndIsRestoredAfter) {
    setLook(Look::Design);  // the white cursor cell
    placeCursor(3, 3);      // over known water
    // The values start at -1, which is no cell or pixel value, so a callback that never ran fails
    // the checks below.
    int cellWhileWaiting = -1;
    int pixelWhileWaiting = -1;
    int neighbourWhileWaiting = -1;
    whenWaiting(
        [&] {
            cellWhileWaiting = targetBoard.get(3, 3);
            pixelWhileWaiting = targetCellPixel(3, 3);
            // The cell to the right is looked at as well, to show that the highlight stays within
            // one cell.
            neighbourWhileWaiting = targetCellPixel(4, 3);
        },
        "\r");
    EXPECT_EQ(steerCursor(targetBoard), kEnter);
    EXPECT_EQ(cellWhileWaiting, CELL_CURSOR);
    EXPECT_EQ(pixelWhileWaiting, CELL_CURSOR);
    EXPECT_EQ(neighbourWhileWaiting, CELL_WATER);
    EXPECT_EQ(targetBoard.get(3, 3), CELL_MISS);
    EXPECT_EQ(targetCellPixel(3, 3), CELL_MISS);
}

TEST_F(SteeringTest, CursorMovesTheWhiteCellWithIt) {
    setLook(Look::Design);  // the white cursor cell
    placeCursor(0, 9);      // over a ship
    std::vector<int> pixels;
    machine.keyboard.type(bytesOf({0, kRight}));
    whenWaiting(
        [&] {
            // The cell just left comes first, then the one now under the cursor. The ship must be
            // drawn again at (0, 9) before the next wait, not only when steering ends.
            pixels.push_back(targetCellPixel(0, 9));
            pixels.push_back(targetCellPixel(1, 9));
        },
        "\r");
    EXPECT_EQ(steerCursor(targetBoard), kEnter);
    EXPECT_EQ(pixels, (std::vector<int>{CELL_SHIP, CELL_CURSOR}));
    EXPECT_EQ(targetBoard.contains(CELL_CURSOR), 0);
}

TEST_F(SteeringTest, ChatArrivingWhileSteeringIsLoggedAndTheCursorStaysWhite) {
    setLook(Look::Design);  // the white cursor cell
    placeCursor(5, 5);      // over a splash
    int pixelAfterChat = -1;
    // Two lines in a row: the wait serves the line until a key comes.
    station().deliver(plainFrame("MENSAGE ola") + plainFrame("MENSAGE outra"));
    whenWaiting([&] { pixelAfterChat = targetCellPixel(5, 5); }, "\r");
    EXPECT_EQ(steerCursor(targetBoard), kEnter);
    EXPECT_EQ(logLines(), (std::vector<std::string>{"log 10 <other> ola", "log 10 <other> outra"}));
    // Each message gives a 1000 and then a 0, so two messages make four calls.
    EXPECT_EQ(machine.speaker.calls, (std::vector<int>{1000, 0, 1000, 0}));
    EXPECT_EQ(pixelAfterChat, CELL_CURSOR);
    EXPECT_EQ(targetBoard.get(5, 5), CELL_SPLASH);
}

TEST_F(SteeringTest, ShotArrivingWhileSteeringIsAnsweredWhenWeReceive) {
    // Steering serves the line in every phase; a shot is answered only where
    // the other station may be shooting.
    turnPhase = TurnPhase::Receiving;
    placeCursor(5, 5);
    // The own board needs its ships before the shot is served: A0 is cell (0, 0), which kMixed
    // fills with a ship.
    fillBoard(ownBoard, kMixed);
    station().deliver(plainFrame("TIROA0"));
    whenWaiting([] {}, "\r");
    EXPECT_EQ(steerCursor(targetBoard), kEnter);
    EXPECT_EQ(ownBoard.get(0, 0), CELL_HIT);
    // The reply starts with what the cell held before the shot, although the board now says
    // CELL_HIT. Taking substr of an empty reply gives an empty string, so a missing answer fails
    // the check and does not throw.
    EXPECT_EQ(machine.takeSent().substr(0, 1), std::string(1, static_cast<char>(CELL_SHIP)));
    EXPECT_EQ(shotIndex, 1);
    EXPECT_EQ(targetBoard.get(5, 5), CELL_SPLASH);
}

TEST_F(SteeringTest, SunkReportWhileSteeringWalksFromTheWhiteCursor) {
    setLook(Look::Design);  // the white cursor cell
    // The cursor stands on the cell of the last, sinking shot.
    fillBoard(targetBoard, {"..........", "..........", "..........", "....S.....", "..........",
                            "..........", "..........", "..........", "..........", ".........."});
    placeCursor(4, 3);
    // The report names no cell, so the place of the ship has to come from the cursor. At that
    // moment the cell there holds CELL_CURSOR and not CELL_SHIP.
    station().deliver(plainFrame("AFUN Afundou um barco de 1 canos."));
    whenWaiting([] {}, "\r");
    EXPECT_EQ(steerCursor(targetBoard), kEnter);
    const auto rows = boardRows(targetBoard);
    // The four direct neighbours of the one-cell ship become known water, the diagonal ones stay
    // untouched, and the ship itself is back under the cursor.
    EXPECT_EQ(rows[2], "....o.....");
    EXPECT_EQ(rows[3], "...oSo....");
    EXPECT_EQ(rows[4], "....o.....");
    EXPECT_EQ(logLines(), std::vector<std::string>{"log 12 <CPU> Afundou um barco de 1 canos."});
}

}  // namespace
