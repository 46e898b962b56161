#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "asking_again/asking_again.h"
#include "asking_again/frames.h"
#include "game/dispatcher.h"
#include "game/game_state.h"
#include "game/line_extension.h"
#include "game/ready_words.h"
#include "game/turns.h"
#include "link/framing.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "testing/player_keys.h"
#include "tests/support/test_cases.h"

// Where both stations offer that the last segment ends the game, the
// station whose fleet the shot sank sends END at once; toward any other
// station it answers the whole half-turn first.

namespace {

enum class ShotForm { Plain, Numbered };

struct Cell {
    int x;
    int y;
};

// The other station as the shooter of one half-turn: three shots, each
// once the one before has been answered, as the game sends them or
// numbered as asking again does. As a shooter that asks again, it says
// VISTO after an answer that sank a ship and after the third.
class ShootingPeer {
  public:
    ShootingPeer(FakeMachine& machine, ShotForm form, std::vector<Cell> cells)
        : machine_(machine), form_(form), cells_(std::move(cells)) {
        machine.peer().onReceive = [this](MemoryCableEnd& self, const std::string& written) {
            self.takeInbox();
            take(written);
        };
        machine.cable.endA().onIdle = [this](KeyWake keyWake) {
            fireWhenAnswered();
            machine_.keyboard.releaseLater(keyWake);
        };
    }

    std::vector<std::string> texts;  // first copies of the frames it received
    int answers = 0;                 // answers to its shots, in either form
    int answersBeforeEnd = -1;       // when END came

  private:
    void send(const std::string& text) { machine_.cable.endA().deliver(text + "#" + text + "#*"); }

    void fireWhenAnswered() {
        if (fired_ != answers || fired_ >= static_cast<int>(cells_.size())) return;
        const Cell cell = cells_[static_cast<std::size_t>(fired_)];
        ++fired_;
        char shot[32];
        if (form_ == ShotForm::Plain) {
            std::snprintf(shot, sizeof shot, "TIRO%c%c", 'A' + cell.x, '0' + cell.y);
        } else {
            formatShot(shot, sizeof shot,
                       NumberedShot{cell.x, cell.y, static_cast<std::uint32_t>(fired_)});
        }
        send(shot);
    }

    void take(const std::string& written) {
        for (const char byte : written) {
            if (pending_.empty() && static_cast<unsigned char>(byte) < 16) {
                ++answers;  // a raw result
                continue;
            }
            if (pending_.empty() && byte == '&') continue;
            pending_ += byte;
            if (byte != '*' && byte != '$') continue;
            const std::string text = pending_.substr(0, pending_.find('#'));
            const bool acknowledged = byte == '$';
            pending_.clear();
            texts.push_back(text);
            if (acknowledged) machine_.cable.endA().deliver("&");
            if (text == "END" && answersBeforeEnd < 0) answersBeforeEnd = answers;
            char copy[64];
            std::snprintf(copy, sizeof copy, "%s", text.c_str());
            ShotAnswer answer;
            if (!parseAnswer(copy, answer) ||
                answer.number != static_cast<std::uint32_t>(answers + 1))
                continue;
            ++answers;
            if (answer.report == Report::Sunk || answers == kShotsPerTurn) {
                char seen[24];
                formatSeen(seen, sizeof seen, answer.number);
                send(seen);
            }
        }
    }

    FakeMachine& machine_;
    ShotForm form_;
    std::vector<Cell> cells_;
    int fired_ = 0;
    std::string pending_;
};

struct LoserCase {
    const char* name;
    const char* firstCopy;   // of the other station's READY; empty: it was lost
    const char* secondCopy;  // empty: the frame was cut before it
    Offer ours;              // both words, or none (a station of the design's own)
    ShotForm form;           // numbered where the other station heard asking again agreed
    int shotsAnswered;       // before END
};

const LoserCase kLoserCases[] = {
    {"BothWordsAgreed", "READY 1 5 1 AGAIN1 FIM1", "READY 1 5 1 AGAIN1 FIM1", Offer::Made,
     ShotForm::Numbered, 1},
    {"OnlyTheLastShotAgreed", "READY 1 5 1 FIM1", "READY 1 5 1 FIM1", Offer::Made, ShotForm::Plain,
     1},
    {"LastShotRefused", "READY 1 5 1 AGAIN1", "READY 1 5 1 AGAIN1", Offer::Made, ShotForm::Numbered,
     3},
    {"NoWords", "READY 1 5 1", "READY 1 5 1", Offer::Made, ShotForm::Plain, 3},
    {"ADesignStation", "READY", "READY", Offer::Made, ShotForm::Plain, 3},
    {"WeOfferNothing", "READY 1 5 1 AGAIN1 FIM1", "READY 1 5 1 AGAIN1 FIM1", Offer::Withheld,
     ShotForm::Plain, 3},
    // A damaged READY agrees nothing; one caught late still offers.
    {"ReadyDamaged", "READY 1 5 1 AGAIN1 FIM1", "READY 1 5 1 AGAIN1 FIMI", Offer::Made,
     ShotForm::Numbered, 3},
    {"ReadyCaughtLate", "DY 1 5 1 AGAIN1 FIM1", "READY 1 5 1 AGAIN1 FIM1", Offer::Made,
     ShotForm::Numbered, 1},
    {"ReadyLost", "", "", Offer::Made, ShotForm::Numbered, 3},
};

class Loser : public ::testing::TestWithParam<LoserCase> {
  protected:
    FakeMachine machine;
    AskingAgain extension;
};

TEST_P(Loser, SendsEndAtOnceOnlyWhereBothOfferTheLastShot) {
    const LoserCase& c = GetParam();
    machine.enterGraphics();
    machine.useTheGamesWaysOut();
    if (c.ours == Offer::Made) installLineExtension(&extension);
    setReadyWordOffer(ReadyWord::LastShotEnds, c.ours);
    // The last intact segment is a ship of one; the half-turn's other two
    // shots fall in open water.
    fillBoard(ownBoard, {"XXXXX.S...", "..........", "..........", "..........", "..........",
                         "..........", "..........", "..........", "..........", ".........."});
    if (*c.firstCopy != '\0') {
        if (*c.secondCopy != '\0') {
            std::snprintf(rxBuffer, sizeof rxBuffer, "%s#%s#", c.firstCopy, c.secondCopy);
        } else {
            std::snprintf(rxBuffer, sizeof rxBuffer, "%s", c.firstCopy);
        }
        actOnMessage();
    }
    ShootingPeer peer(machine, c.form, {{6, 0}, {3, 5}, {4, 6}});
    myTurn = 0;
    playTurns();

    EXPECT_EQ(peer.answersBeforeEnd, c.shotsAnswered);
    EXPECT_EQ(ownBoard.get(3, 5) == CELL_SPLASH, c.shotsAnswered == 3);
    EXPECT_EQ(ownBoard.get(4, 6) == CELL_SPLASH, c.shotsAnswered == 3)
        << "a shot after the end lands nowhere";
    ASSERT_FALSE(peer.texts.empty());
    EXPECT_EQ(peer.texts.back(), "END");
    EXPECT_EQ(std::count(peer.texts.begin(), peer.texts.end(), "END"), 1);
    // The sinking was told before the end, in the form it was asked.
    const auto sunk = std::find_if(peer.texts.begin(), peer.texts.end(), [](const auto& text) {
        return text == "AFUN Afundou um barco de 1 canos." || text == "ALVO 1 12 A1";
    });
    EXPECT_NE(sunk, peer.texts.end());
    const std::vector<std::string> shown = machine.transcript.textsAfter("status 10 300 ");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "A RECEBER o TIRO 1"),
              c.shotsAnswered == 3 ? 1 : 0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "you loose...finidi");
}

INSTANTIATE_TEST_SUITE_P(Readies, Loser, ::testing::ValuesIn(kLoserCases), CaseName{});

// --- the winner -------------------------------------------------------------------

// The winner sits at its next aiming prompt when the END comes, and its
// player may be firing: an Enter typed before the text showed must not end
// the run unread.
struct EndingCase {
    const char* name;
    const char* frame;  // as the receive leaves it
    const char* shown;
};

const EndingCase kEndingCases[] = {
    {"Won", "END#END#", "status 10 300 O outro jogador já era...você ganhou...Prima ENTER"},
    {"PeerGaveUp", "ESC#ESC#", "status 10 300 O outro jogador desistiu...prima ENTER"},
};

class EndingScreen : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EndingScreen, WaitsForAnEnterTypedOnceItShows) {
    FakeMachine machine;
    machine.enterGraphics();
    machine.useTheGamesWaysOut();
    std::snprintf(rxBuffer, sizeof rxBuffer, "%s", GetParam().frame);
    machine.keyboard.type(kEnterKey);  // the next shot, fired as the frame came
    machine.keyboard.typeWhenIdle("x" + kEnterKey);
    EXPECT_THROW(actOnMessage(), GameExit);
    EXPECT_TRUE(machine.transcript.has(GetParam().shown));
    EXPECT_TRUE(machine.keyboard.later.empty()) << "the run ended on the Enter typed before";
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingScreen, ::testing::ValuesIn(kEndingCases), CaseName{});

}  // namespace
