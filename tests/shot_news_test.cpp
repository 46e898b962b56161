// The panel's word after every shot, in the salvo look: where each shot
// fell, named as the board labels the cell, what it did, and after a
// sinking what still floats on that side. Nothing of it goes on the line.
#include "game/shot_news.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/look.h"
#include "game/turns.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "testing/player_keys.h"
#include "tests/support/peer_game_test.h"
#include "tests/support/test_cases.h"

namespace {

// The one segment stands in the last row and last column, so a single shot at x 9, y 9 both hits
// and sinks. The sinking case still expects ships of the other sizes to be told as floating, so
// that list cannot be a count of this board.
const BoardRows kLoneShipAtTheCorner = {"..........", "..........", "..........", "..........",
                                        "..........", "..........", "..........", "..........",
                                        "..........", ".........S"};

// Each test on this fixture scripts the peer and the keyboard first, then runs playTurns until the
// give-up throws GameExit. What was said is read from the machine's transcript, and what went on
// the line from peer.texts.
class ShotNewsTest : public PeerGameTest {
  protected:
    void SetUp() override {
        // This override hides the base's SetUp, which therefore has to be called by hand, and
        // before anything that builds on it.
        PeerGameTest::SetUp();
        followShotsInPanel();
    }
    std::vector<std::string> logLines() const {
        return machine.transcript.linesStartingWith("log ");
    }
    // Looks for the expected lines as a subsequence: other log lines may stand between them, but
    // their order counts. Stepping past each match means that a line listed twice has to be logged
    // twice.
    void expectInOrder(const std::vector<std::string>& expected) const {
        const auto seen = logLines();
        auto from = seen.begin();
        for (const std::string& line : expected) {
            from = std::find(from, seen.end(), line);
            // Must come before the increment, which would otherwise step past the end. An ASSERT
            // returns from this helper only, so the calling test still runs its later checks.
            ASSERT_NE(from, seen.end()) << "missing, or out of order: " << line << "\n"
                                        << ::testing::PrintToString(seen);
            ++from;
        }
    }
    // Picks the news by its 11. The reports passed on from the other station carry 4 or 12 in the
    // cases here, so they stay out of this list and it can be compared whole.
    std::vector<std::string> newsLines() const {
        return machine.transcript.linesStartingWith("log 11 ");
    }
};

// The arguments are column, then row, both from 0, while the label puts the row first: x 3, y 1
// gives B for the second row, then 3. The two corner cases would fail if the axes were swapped.
TEST(CellLabels, AreTheRowLetterThenTheColumnDigit) {
    char label[kCellLabelBytes];
    cellLabel(3, 1, label);
    EXPECT_STREQ(label, "B3");
    cellLabel(0, 9, label);
    EXPECT_STREQ(label, "J0");
    cellLabel(9, 0, label);
    EXPECT_STREQ(label, "A9");
}

// --- the player's shots ---------------------------------------------------------

struct OurShotCase {
    const char* name;
    const BoardRows* peerBoard;
    int x;
    int y;
    std::string report;  // the other station's report after the answer, or none
    std::vector<std::string> lines;
};

const std::vector<OurShotCase> kOurShots = {
    {"AMissNamesItsCell", &kValidFleet, 3, 1, "", {"log 11 <CPU> Tiro em B3: água."}},
    {"AHitIsSaidBeforeTheReport",
     &kValidFleet,
     4,
     0,
     "COMP Acertou num barco de 5 canos.",
     {"log 11 <CPU> Tiro em A4: acertou num barco!", "log 4 <CPU> Acertou num barco de 5 canos."}},
    {"ASinkingTellsWhatStillFloats",
     &kLoneShipAtTheCorner,
     9,
     9,
     "AFUN Afundou um barco de 1 canos.",
     {"log 11 <CPU> Tiro em J9: acertou num barco!", "log 12 <CPU> Afundou um barco de 1 canos.",
      "log 11 <CPU> Inimigo: 1 de 5 canos, 1 de 4, 2 de 3, 3 de 2, 3 de 1"}},
};

class OurShots : public ShotNewsTest, public ::testing::WithParamInterface<OurShotCase> {};

// The arrows are counted from cell 0, 0, so the cursor has to start there. Escape and Enter are
// queued behind the shot and give the game up, which is the way out of playTurns.
TEST_P(OurShots, AreSaidInThePanel) {
    const OurShotCase& c = GetParam();
    fillBoard(ownBoard, kValidFleet);
    fillBoard(peer.board, *c.peerBoard);
    // On the line the column is the letter and the row the digit, the reverse of the panel's
    // label: x 4, y 0 is sent as TIROE0 and told as A4.
    const std::string shot =
        std::string("TIRO") + static_cast<char>('A' + c.x) + static_cast<char>('0' + c.y);
    // Set before playTurns, because the shot goes out during that call. Matching the exact text
    // keeps the closing ESC from drawing a second report.
    peer.onText = [&](const std::string& text) {
        if (text == shot && !c.report.empty()) peer.send(c.report);
    };
    machine.keyboard.typeWhenIdle(arrowsBetween(0, 0, c.x, c.y) + kEnterKey);
    machine.keyboard.typeWhenIdle(kEscapeKey + kEnterKey);
    EXPECT_THROW(playTurns(), GameExit);
    expectInOrder(c.lines);
    // The whole list is compared, so one extra message to the peer fails the case.
    EXPECT_EQ(peer.texts, (std::vector<std::string>{shot, "ESC"})) << "nothing new on the line";
}

INSTANTIATE_TEST_SUITE_P(Cases, OurShots, ::testing::ValuesIn(kOurShots), CaseName{});

// --- the other player's shots ---------------------------------------------------

const BoardRows kHitBefore = {"XSSSS.SSSS", "..........", "SSS.SSS.SS", "..........", "SS.SS.S.S.",
                              "..........", "S.S.......", "..........", "..........", ".........."};

struct TheirShotCase {
    const char* name;
    const BoardRows* ownFleet;
    std::string shot;
    // Compared with the complete news list, so an extra news line fails here, whereas OurShotCase
    // allows lines in between.
    std::vector<std::string> lines;
    std::vector<std::string> sent;  // what went on the line: the report, if any, and the give-up
};

// TIROG4 is column 6, row 4, told as E6. Z would be column 25 of a board ten wide, so that shot
// has no cell to name. Like the miss and the segment already hit, it sends no report, and only ESC
// goes out.
const std::vector<TheirShotCase> kTheirShots = {
    {"AMiss", &kValidFleet, "TIROD1", {"log 11 <CPU> O inimigo atirou em B3: água."}, {"ESC"}},
    {"AHitOnAShipAfloat",
     &kValidFleet,
     "TIROE0",
     {"log 11 <CPU> O inimigo acertou em A4 num barco de 5 canos."},
     {"COMP Acertou num barco de 5 canos.", "ESC"}},
    {"ASinkingTellsWhatStillFloats",
     &kValidFleet,
     "TIROG4",
     {"log 11 <CPU> O inimigo afundou em E6 o seu barco de 1 canos.",
      "log 11 <CPU> Sua frota: 1 de 5 canos, 1 de 4, 2 de 3, 3 de 2, 3 de 1"},
     {"AFUN Afundou um barco de 1 canos.", "ESC"}},
    {"ASegmentHitBefore",
     &kHitBefore,
     "TIROA0",
     {"log 11 <CPU> O inimigo atirou em A0: um cano já atingido."},
     {"ESC"}},
    {"AShotOffTheBoard",
     &kValidFleet,
     "TIROZ9",
     {"log 11 <CPU> O tiro do inimigo caiu fora do mar."},
     {"ESC"}},
};

class TheirShots : public ShotNewsTest, public ::testing::WithParamInterface<TheirShotCase> {};

TEST_P(TheirShots, AreSaidInThePanel) {
    const TheirShotCase& c = GetParam();
    fillBoard(ownBoard, *c.ownFleet);
    // Zero gives the other player the first turn; the shot sent below is already waiting when
    // playTurns starts.
    myTurn = 0;
    peer.send(c.shot);
    machine.keyboard.typeWhenIdle(kEscapeKey + kEnterKey);
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_EQ(newsLines(), c.lines);
    EXPECT_EQ(peer.texts, c.sent) << "nothing new on the line";
}

INSTANTIATE_TEST_SUITE_P(Cases, TheirShots, ::testing::ValuesIn(kTheirShots), CaseName{});

// Only the last figure moves: 3 ships of size 1 after the first shot and 2 after the second, so
// the count starts from 4 and carries over between shots.
TEST_F(ShotNewsTest, EverySinkingCountsAgainstItsSize) {
    // Our two lone ships of row 6 go down one after the other.
    fillBoard(ownBoard, kValidFleet);
    myTurn = 0;
    peer.send("TIROA6");
    peer.send("TIROC6");
    machine.keyboard.typeWhenIdle(kEscapeKey + kEnterKey);
    EXPECT_THROW(playTurns(), GameExit);
    expectInOrder({"log 11 <CPU> Sua frota: 1 de 5 canos, 1 de 4, 2 de 3, 3 de 2, 3 de 1",
                   "log 11 <CPU> Sua frota: 1 de 5 canos, 1 de 4, 2 de 3, 3 de 2, 2 de 1"});
}

TEST_F(ShotNewsTest, TheDesignLookSaysNothingOfItsOwn) {
    // Replaces the look after SetUp has run and before play starts. Both sides then sink a ship,
    // which in the tests above gives news in both directions.
    setLook(Look::Design);
    fillBoard(ownBoard, kValidFleet);
    fillBoard(peer.board, kLoneShipAtTheCorner);
    peer.onText = [&](const std::string& text) {
        if (text == "TIROJ9") peer.send("AFUN Afundou um barco de 1 canos.");
    };
    machine.keyboard.typeWhenIdle(arrowsBetween(0, 0, 9, 9) + kEnterKey);
    peer.send("TIROG4");
    machine.keyboard.typeWhenIdle(kEscapeKey + kEnterKey);
    EXPECT_THROW(playTurns(), GameExit);
    // Shows that our shot was fired and its report logged; without this, the empty news list below
    // would also fit a game in which nothing happened.
    EXPECT_TRUE(machine.transcript.has("log 12 <CPU> Afundou um barco de 1 canos."));
    EXPECT_EQ(newsLines(), std::vector<std::string>{});
}

}  // namespace
