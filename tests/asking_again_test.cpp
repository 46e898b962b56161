#include "asking_again/asking_again.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "asking_again/frames.h"
#include "game/dispatcher.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/line_extension.h"
#include "game/ready_words.h"
#include "game/turn_order.h"
#include "game/turns.h"
#include "link/framing.h"
#include "link/text_check.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "testing/player_keys.h"
#include "tests/support/test_cases.h"

namespace {

// The other salvo station, scripted: it speaks the asking-again frames and
// loses or spoils what a test tells it to, once each.
class AskingPeer {
  public:
    // The hook gets the bytes in `written` as well as in the inbox, so the inbox is emptied and
    // take() works from `written` alone.
    explicit AskingPeer(FakeMachine& machine) : machine_(machine) {
        machine.peer().onReceive = [this](MemoryCableEnd& self, const std::string& written) {
            self.takeInbox();
            take(written);
        };
    }

    Board board{40, 20};
    std::vector<std::string> texts;   // first copies of the frames it received
    std::vector<std::uint64_t> atMs;  // when each came
    std::string bytes;                // everything it received
    int requestsToIgnore = 0;         // shots, columns and chat lines it never saw
    int answersToSpoil = 0;           // answers sent with copies that differ
    bool sendsStaleAnswerFirst = false;
    bool confirmsChat = true;
    int firstAnswerCell = -1;   // the first answer says this cell value instead
    int firstColumnCell = -1;   // the first column says this value for every cell
    char spoiltColumnByte = 0;  // one copy of each column has this byte at spoiltColumnAt
    std::size_t spoiltColumnAt = 0;
    // Its texts carry the check, and it takes them off what it receives.
    bool checks = false;
    // Answers whose cell digit's lowest bit the line flips in both copies,
    // the check left as it was.
    int answersDamagedAlike = 0;
    // More texts than this ends the test instead of asking for ever.
    std::size_t mostTexts = SIZE_MAX;

    std::string checked(const std::string& text) const {
        if (!checks) return text;
        char withCheck[256];
        std::snprintf(withCheck, sizeof withCheck, "%s", text.c_str());
        appendTextCheck(withCheck, sizeof withCheck);
        return withCheck;
    }
    void send(const std::string& text) {
        const std::string sent = checked(text);
        machine_.cable.endA().deliver(sent + "#" + sent + "#*");
    }
    int count(const std::string& text) const {
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
    int applied(std::uint32_t number) const { return appliedShots_.count(number) ? 1 : 0; }

    // The gaps between the copies of one request, in order.
    std::vector<std::uint64_t> gapsBetween(const std::string& text) const {
        std::vector<std::uint64_t> gaps;
        std::uint64_t last = 0;
        bool first = true;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] != text) continue;
            if (!first) gaps.push_back(atMs[i] - last);
            first = false;
            last = atMs[i];
        }
        return gaps;
    }

  private:
    void take(const std::string& written) {
        bytes += written;
        for (char byte : written) {
            if (pending_.empty() && (static_cast<unsigned char>(byte) < 32 || byte == '&')) {
                continue;
            }
            pending_ += byte;
            if (byte != '*' && byte != '$') continue;
            char text[256];
            std::snprintf(text, sizeof text, "%s", pending_.substr(0, pending_.find('#')).c_str());
            pending_.clear();
            if (checks) stripTextCheck(text);
            if (texts.size() >= mostTexts)
                throw std::runtime_error("asked for ever: " + texts.back());
            texts.push_back(text);
            atMs.push_back(machine_.clock.nowMs());
            answer(text);
        }
    }

    void answer(const std::string& text) {
        char copy[256];
        std::snprintf(copy, sizeof copy, "%s", text.c_str());
        NumberedShot shot;
        std::uint32_t number = 0;
        char* line = nullptr;
        int x = 0;
        if (parseShot(copy, shot)) {
            if (requestsToIgnore > 0 && requestsToIgnore--) return;
            answerShot(shot);
        } else if (parseColumnRequest(copy, x)) {
            if (requestsToIgnore > 0 && requestsToIgnore--) return;
            std::uint8_t cells[kBoardSize];
            for (int y = 0; y < kBoardSize; ++y) cells[y] = board.get(x, y);
            if (firstColumnCell >= 0) {
                std::fill(std::begin(cells), std::end(cells), firstColumnCell);
                firstColumnCell = -1;
            }
            char column[32];
            formatColumn(column, sizeof column, x, cells);
            if (spoiltColumnByte != 0) {
                std::string spoilt = column;
                spoilt[spoiltColumnAt] = spoiltColumnByte;
                machine_.cable.endA().deliver(spoilt + "#" + column + "#*");
                return;
            }
            send(column);
        } else if (parseChat(copy, number, line)) {
            if (requestsToIgnore > 0 && requestsToIgnore--) return;
            if (!confirmsChat) return;
            char read[24];
            formatChatRead(read, sizeof read, number);
            send(read);
        } else if (ShotAnswer answer; parseAnswer(copy, answer)) {
            // As a shooter that has this answer: it says so.
            if (requestsToIgnore > 0 && requestsToIgnore--) return;
            char seen[24];
            formatSeen(seen, sizeof seen, answer.number);
            send(seen);
        }
    }

    void answerShot(const NumberedShot& shot) {
        if (!appliedShots_.count(shot.number)) {
            const std::uint8_t cell = board.takeShot(shot.x, shot.y);
            ShotAnswer answer{shot.number, cell, Report::None, 0};
            if (cell == CELL_SHIP) {
                const bool floats = board.walkShip(shot.x, shot.y, WalkMode::IntactSegments) != 0;
                answer.report = floats ? Report::Hit : Report::Sunk;
                answer.shipSize = board.walkShip(shot.x, shot.y, WalkMode::Size);
            }
            char text[32];
            formatAnswer(text, sizeof text, answer);
            appliedShots_[shot.number] = text;
        }
        if (sendsStaleAnswerFirst && shot.number > 1) {
            sendsStaleAnswerFirst = false;
            send(appliedShots_.begin()->second);
        }
        const std::string& text = appliedShots_[shot.number];
        if (firstAnswerCell >= 0) {
            send("ALVO " + std::to_string(shot.number) + " " + std::to_string(firstAnswerCell) +
                 " -");
            firstAnswerCell = -1;
            return;
        }
        if (answersDamagedAlike > 0 && answersDamagedAlike--) {
            std::string damaged = checked(text);
            const std::size_t cell = damaged.find(' ', std::strlen("ALVO ")) + 1;
            damaged[cell] = static_cast<char>(damaged[cell] ^ 1);
            machine_.cable.endA().deliver(damaged + "#" + damaged + "#*");
            return;
        }
        if (answersToSpoil > 0 && answersToSpoil--) {
            std::string spoilt = text;
            spoilt[5] = spoilt[5] == '9' ? '8' : '9';
            machine_.cable.endA().deliver(text + "#" + spoilt + "#*");
            return;
        }
        send(text);
    }

    FakeMachine& machine_;
    std::string pending_;
    std::map<std::uint32_t, std::string> appliedShots_;
};

// This station with asking again installed and the other station known to
// offer it too, as after a READY that carried the word.
class AskingAgainTest : public ::testing::Test {
  protected:
    FakeMachine machine;
    AskingPeer peer{machine};
    AskingAgain extension;

    void SetUp() override {
        machine.enterGraphics();
        machine.useTheGamesWaysOut();
        installLineExtension(&extension);
        turnOrder.heardPeer = true;
        notePeerOffersExtension();
        fillBoard(ownBoard, kValidFleet);
        fillBoard(peer.board, kValidFleet);
    }

    // Received as if from the line: the frame's text twice, as the framing
    // leaves it.
    PollResult receive(const std::string& firstCopy, const std::string& secondCopy) {
        std::snprintf(rxBuffer, sizeof rxBuffer, "%s#%s#", firstCopy.c_str(), secondCopy.c_str());
        return actOnMessage();
    }
    PollResult receive(const std::string& text) { return receive(text, text); }
};

// --- agreeing -------------------------------------------------------------------

struct ReadyCase {
    const char* name;
    const char* firstCopy;
    const char* secondCopy;
    PollResult result;
    // Agreement needs a whole READY that carries this very word; AGAIN2 and the bare AGAIN do not
    // count.
    bool agreed;
    bool listening;  // frames of the extension still understood
};

// A READY that is heard settles the matter either way; a damaged one is dropped, and the station
// goes on listening for the extension's frames.
constexpr PollResult kHeard = PollResult::GotReady;
constexpr PollResult kDamaged = PollResult::NothingToDo;

const ReadyCase kReadyCases[] = {
    {"WordOffered", "READY 1 5 1 AGAIN1", "READY 1 5 1 AGAIN1", kHeard, true, true},
    {"WordAmongOthers", "READY 1 5 1 COLOUR AGAIN1", "READY 1 5 1 COLOUR AGAIN1", kHeard, true,
     true},
    {"NoWords", "READY 1 5 1", "READY 1 5 1", kHeard, false, false},
    {"BareReady", "READY", "READY", kHeard, false, false},
    {"AnotherVersion", "READY 1 5 1 AGAIN2", "READY 1 5 1 AGAIN2", kHeard, false, false},
    {"WordPrefixOnly", "READY 1 5 1 AGAIN", "READY 1 5 1 AGAIN", kHeard, false, false},
    // A READY that did not arrive whole decides nothing, and says nothing
    // of whether the other station offers: its words may have been damaged.
    {"WordInOneCopyOnly", "READY 1 5 1 AGAIN1", "READY 1 5 1 AGAN1", kDamaged, false, true},
    {"WordDamagedInBothCopies", "READY 1 5 1 GAIN1", "READY 1 5 1 AGAIN", kDamaged, false, true},
    {"CutBeforeTheWord", "READY 1 5 1", "", kDamaged, false, true},
    // A doubled digit leaves a token that still reads as one.
    {"TokenDigitDoubled", "READY 1 55 1 AGAIN1", "READY 1 5 1 AGAIN1", kDamaged, false, true},
};

class Agreeing : public ::testing::TestWithParam<ReadyCase> {
  protected:
    FakeMachine machine;
    AskingAgain extension;
};

TEST_P(Agreeing, OnlyWhenTheOtherStationsReadyOffersTheSameWord) {
    installLineExtension(&extension);
    const ReadyCase& c = GetParam();
    // An empty second copy stands for a frame cut off in its first: the buffer then holds the text
    // with no '#' at all.
    if (*c.secondCopy != '\0') {
        std::snprintf(rxBuffer, sizeof rxBuffer, "%s#%s#", c.firstCopy, c.secondCopy);
    } else {
        std::snprintf(rxBuffer, sizeof rxBuffer, "%s", c.firstCopy);
    }
    EXPECT_EQ(actOnMessage(), c.result);
    EXPECT_EQ(turnOrder.heardPeer, c.result == kHeard) << "the turn order is decided on it";
    EXPECT_EQ(agreedExtension() != nullptr, c.agreed);
    // A station known not to offer it is never answered in its frames.
    EXPECT_EQ(listeningExtension() != nullptr, c.listening);
}

INSTANTIATE_TEST_SUITE_P(Words, Agreeing, ::testing::ValuesIn(kReadyCases), CaseName{});

// The same READY is formatted before and after installing, so the difference between the two texts
// is the word alone, added at the end.
TEST(AgreeingReady, OursCarriesTheWordOnlyWhenTheExtensionIsThere) {
    FakeMachine machine;
    char text[64];
    formatReady(text, sizeof text);
    EXPECT_STREQ(text, "READY 1 0 0") << "the game's own READY, byte for byte";
    AskingAgain extension;
    installLineExtension(&extension);
    formatReady(text, sizeof text);
    EXPECT_STREQ(text, "READY 1 0 0 AGAIN1");
}

TEST(AgreeingReady, WithoutAgreementAShotIsTheGamesOwnFrame) {
    FakeMachine machine;
    machine.enterGraphics();
    machine.useTheGamesWaysOut();
    AskingAgain extension;
    installLineExtension(&extension);
    turnOrder.heardPeer = true;  // a whole READY without the word
    notePeerRefusesExtension();
    myTurn = 1;
    fillBoard(ownBoard, kValidFleet);
    std::vector<std::string> written;
    machine.peer().onReceive = [&](MemoryCableEnd& self, const std::string& bytes) {
        self.takeInbox();
        written.push_back(bytes);
        if (bytes.rfind("TIRO", 0) == 0) machine.cable.endA().deliver(std::string(1, '\x09'));
    };
    machine.keyboard.typeWhenIdle(kEnterKey);
    machine.keyboard.typeWhenIdle(kEscapeKey + kEnterKey);
    EXPECT_THROW(playTurns(), GameExit);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), "TIROA0#TIROA0#*");
    EXPECT_EQ(targetBoard.get(0, 0), CELL_MISS);
}

TEST(AgreeingReady, AFrameOfTheExtensionIsAnOfferWhenTheReadyWasLost) {
    FakeMachine machine;
    machine.enterGraphics();
    AskingAgain extension;
    installLineExtension(&extension);
    // heardPeer is left unset, so agreement can come from nowhere but the numbered frame below.
    // That frame must also count as a shot, although the order was still being agreed.
    turnOrder.sent = true;
    turnPhase = TurnPhase::AgreeingOrder;  // the other station's READY never came
    std::snprintf(rxBuffer, sizeof rxBuffer, "TIROA1 1#TIROA1 1#");
    EXPECT_EQ(actOnMessage(), PollResult::GotShot);
    EXPECT_NE(agreedExtension(), nullptr) << "our own shots will be numbered too";
}

// --- the shooter ------------------------------------------------------------------

struct ShooterCase {
    const char* name;
    int requestsToIgnore;
    int answersToSpoil;
    bool staleAnswerFirst;
    int requestsSent;  // of the second shot
};

// Each lost request or spoilt answer costs one more sending: requestsSent is 1 + requestsToIgnore
// + answersToSpoil. A stale answer costs none, because the right one comes straight after it.
const ShooterCase kShooterCases[] = {
    {"NothingLost", 0, 0, false, 1},          {"ShotLost", 1, 0, false, 2},
    {"ShotLostTwice", 2, 0, false, 3},        {"AnswerDamaged", 0, 1, false, 2},
    {"StaleAnswerComesFirst", 0, 0, true, 1},
};

class Shooting : public AskingAgainTest, public ::testing::WithParamInterface<ShooterCase> {};

TEST_P(Shooting, AsksAgainUntilTheAnswerToThisShotComesAndStoresItOnce) {
    const ShooterCase& c = GetParam();
    myTurn = 1;
    // The first shot at water, the second at the five-ship's last segment.
    machine.keyboard.typeWhenIdle(arrowsBetween(0, 0, 5, 0) + kEnterKey);
    // The cursor stays where the last shot was fired, so this route starts at (5, 0) and is a
    // single step left.
    machine.keyboard.typeWhenIdle(arrowsBetween(5, 0, 4, 0) + kEnterKey);
    machine.keyboard.typeWhenIdle(kEscapeKey + kEnterKey);
    bool armed = false;
    // The faults strike the second shot, once the first has gone through.
    const auto arm = [&] {
        if (armed || peer.count("TIROF0 1") == 0) return;
        armed = true;
        peer.requestsToIgnore = c.requestsToIgnore;
        peer.answersToSpoil = c.answersToSpoil;
        peer.sendsStaleAnswerFirst = c.staleAnswerFirst;
    };
    // An end has one idle hook, so this one must release the queued keys itself. Arming comes
    // first, so that the faults are in place before the keys of the second shot are let go.
    machine.cable.endA().onIdle = [&](KeyWake keyWake) {
        arm();
        machine.keyboard.releaseLater(keyWake);
    };
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_EQ(peer.count("TIROE0 2"), c.requestsSent);
    EXPECT_EQ(peer.applied(2), 1);
    EXPECT_EQ(targetBoard.get(5, 0), CELL_MISS);
    // The shooter's board keeps the cell as the answer gave it, a ship, while the peer's own board
    // shows the hit.
    EXPECT_EQ(targetBoard.get(4, 0), CELL_SHIP);
    EXPECT_EQ(peer.board.get(4, 0), CELL_HIT) << "applied once";
    EXPECT_TRUE(machine.transcript.has("log 4 <CPU> Acertou num barco de 5 canos."));
    const auto shown = machine.transcript.textsAfter("status 10 300 ");
    EXPECT_NE(std::find(shown.begin(), shown.end(), "ENVIAR TIRO 2"), shown.end());
}

INSTANTIATE_TEST_SUITE_P(Faults, Shooting, ::testing::ValuesIn(kShooterCases), CaseName{});

TEST_F(AskingAgainTest, TheLastShotOfAHalfTurnIsConfirmed) {
    myTurn = 1;
    // Three batches fire at (0, 0), (1, 0) and (2, 0), which fills one half-turn; the fourth
    // leaves the game.
    machine.keyboard.typeWhenIdle(kEnterKey);
    machine.keyboard.typeWhenIdle(kRightKey + kEnterKey);
    machine.keyboard.typeWhenIdle(kRightKey + kEnterKey);
    machine.keyboard.typeWhenIdle(kEscapeKey + kEnterKey);
    EXPECT_THROW(playTurns(), GameExit);
    // VISTO tells the other station that the answer of that number has been seen. It goes out for
    // the shot that closes the half-turn, not for the two before it.
    EXPECT_EQ(peer.count("VISTO 3"), 1);
    EXPECT_EQ(peer.count("VISTO 1") + peer.count("VISTO 2"), 0);
}

// Where the last segment ends the game, the station shot at may lose to any
// shot that sinks a ship, and waits for the VISTO of its answer before END.
struct SeenCase {
    const char* name;
    Offer lastShotOffered;  // by both stations
    int seenAfterTheSinking;
};

const SeenCase kSeenCases[] = {
    {"LastShotAgreed", Offer::Made, 1},
    {"LastShotNotAgreed", Offer::Withheld, 0},
};

class SeenAfterASinking : public AskingAgainTest, public ::testing::WithParamInterface<SeenCase> {};

TEST_P(SeenAfterASinking, OnlyWhereTheLastSegmentEndsTheGame) {
    const SeenCase& c = GetParam();
    setReadyWordOffer(ReadyWord::LastShotEnds, c.lastShotOffered);
    if (c.lastShotOffered == Offer::Made) notePeerOffers(ReadyWord::LastShotEnds);
    myTurn = 1;
    // A lone segment at (1, 0) sinks with the second shot; the first and
    // the third fall in water.
    fillBoard(peer.board, {".S........", "..........", "..........", "..........", "..........",
                           "..........", "..........", "..........", "..........", ".........."});
    machine.keyboard.typeWhenIdle(arrowsBetween(0, 0, 3, 3) + kEnterKey);
    machine.keyboard.typeWhenIdle(arrowsBetween(3, 3, 1, 0) + kEnterKey);
    machine.keyboard.typeWhenIdle(arrowsBetween(1, 0, 5, 5) + kEnterKey);
    machine.keyboard.typeWhenIdle(kEscapeKey + kEnterKey);
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_EQ(peer.count("VISTO 1"), 0);
    EXPECT_EQ(peer.count("VISTO 2"), c.seenAfterTheSinking);
    EXPECT_EQ(peer.count("VISTO 3"), 1);
}

INSTANTIATE_TEST_SUITE_P(Offers, SeenAfterASinking, ::testing::ValuesIn(kSeenCases), CaseName{});

TEST_F(AskingAgainTest, ASunkReportInTheAnswerMarksTheWaterBesideTheShotCell) {
    myTurn = 1;
    // A lone segment at (9, 9) on the peer's board sinks at once.
    fillBoard(peer.board, {"..........", "..........", "..........", "..........", "..........",
                           "..........", "..........", "..........", "..........", ".........S"});
    machine.keyboard.typeWhenIdle(arrowsBetween(0, 0, 9, 9) + kEnterKey);
    machine.keyboard.typeWhenIdle(kEscapeKey + kEnterKey);
    EXPECT_THROW(playTurns(), GameExit);
    EXPECT_TRUE(machine.transcript.has("log 12 <CPU> Afundou um barco de 1 canos."));
    EXPECT_EQ(targetBoard.get(8, 9), CELL_MISS) << "water beside the sunk ship is known";
    // Shown as the game shows a report: after the next prompt.
    const auto& lines = machine.transcript.lines;
    const auto prompt = std::find(lines.begin(), lines.end(), "status 10 300 ENVIAR TIRO 1");
    const auto report =
        std::find(lines.begin(), lines.end(), "log 12 <CPU> Afundou um barco de 1 canos.");
    EXPECT_LT(prompt, report);
}

// Every cell value a numbered answer or column could claim: only what a
// station sends is taken; anything else is dropped and asked for again.
class NumberedAnswerBytes : public AskingAgainTest, public ::testing::WithParamInterface<int> {};

TEST_P(NumberedAnswerBytes, OnlyAValueAStationAnswersIsTaken) {
    const int value = GetParam();
    const bool answered = value == 8 || value == 9 || value == 12 || value == 14;
    peer.firstAnswerCell = value;
    extension.shoot(3, 1);  // water on the other board
    EXPECT_EQ(targetBoard.get(3, 1), answered ? value : CELL_MISS);
    EXPECT_EQ(peer.count("TIROD1 1"), answered ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(EveryByte, NumberedAnswerBytes, ::testing::Range(0, 256));

class NumberedColumnDigits : public AskingAgainTest, public ::testing::WithParamInterface<int> {};

TEST_P(NumberedColumnDigits, OnlyAColumnAnOwnBoardCanHoldIsTaken) {
    const int value = GetParam();
    const bool held = value == 1 || value == 8 || value == 12 || value == 14;
    peer.firstColumnCell = value;
    std::uint8_t cells[kBoardSize] = {};
    extension.fetchColumn(4, cells);
    EXPECT_EQ(cells[1], held ? value : peer.board.get(4, 1));
    EXPECT_EQ(peer.count("PEEKE 1"), held ? 1 : 2);
}

// A column carries one hex digit a cell.
INSTANTIATE_TEST_SUITE_P(EveryDigit, NumberedColumnDigits, ::testing::Range(0, 16));

// A column's cells are 1, 8, c or e, and no single damaged byte turns one
// into another: one copy of the column asked for is enough. The damaged
// copy comes first and is passed over.
struct OneCopyCase {
    const char* name;
    std::size_t at;  // in "COLUNA E <cells>"
    char spoilt;
};

const OneCopyCase kOneCopyCases[] = {
    {"ACellNoOwnBoardHolds", 9, '9'},
    {"ACellNotADigit", 9, 'q'},
    {"AnotherColumnsLetter", 7, 'D'},
    {"TheBlankBeforeTheCells", 8, '!'},
};

class ColumnFromOneCopy : public AskingAgainTest,
                          public ::testing::WithParamInterface<OneCopyCase> {};

TEST_P(ColumnFromOneCopy, IsTakenWhenEveryCellIsOneAnOwnBoardHolds) {
    peer.spoiltColumnAt = GetParam().at;
    peer.spoiltColumnByte = GetParam().spoilt;
    std::uint8_t cells[kBoardSize] = {};
    extension.fetchColumn(4, cells);
    for (int y = 0; y < kBoardSize; ++y) EXPECT_EQ(cells[y], peer.board.get(4, y)) << "row " << y;
    EXPECT_EQ(peer.count("PEEKE 1"), 1) << "taken from the first answer";
}

INSTANTIATE_TEST_SUITE_P(Copies, ColumnFromOneCopy, ::testing::ValuesIn(kOneCopyCases), CaseName{});

// --- the station shot at ----------------------------------------------------------

TEST_F(AskingAgainTest, ARepeatedShotIsAnsweredAgainAndLandsOnce) {
    turnPhase = TurnPhase::Receiving;
    EXPECT_EQ(receive("TIROE0 1"), PollResult::GotShot);
    // The number marks this as a repeat: it is neither reported as a shot nor counted in
    // shotIndex.
    EXPECT_EQ(receive("TIROE0 1"), PollResult::NothingToDo);
    EXPECT_EQ(shotIndex, 1);
    EXPECT_EQ(ownBoard.get(4, 0), CELL_HIT);
    // The cell is a hit by now, so an answer read afresh from the board would differ from the
    // first. Both must be the one given when the shot landed.
    EXPECT_EQ(peer.count("ALVO 1 12 C5"), 2) << "the same answer, the report with it";
}

TEST_F(AskingAgainTest, ARepeatIsAnsweredEvenOnceTheHalfTurnIsOver) {
    turnPhase = TurnPhase::Receiving;
    // Row 1 of the fleet is all water, and numbers 4 to 6 are the three shots of one half-turn.
    receive("TIROA1 4");
    receive("TIROB1 5");
    receive("TIROC1 6");
    turnPhase = TurnPhase::NotReceiving;  // we shoot now; our answer was lost
    EXPECT_EQ(receive("TIROC1 6"), PollResult::NothingToDo);
    EXPECT_EQ(peer.count("ALVO 6 9 -"), 2);
    // Number 7 has not been answered before, so out of turn it must neither land nor get an
    // answer. The shooter would otherwise take a shot as made that this station refused.
    EXPECT_EQ(receive("TIROD1 7"), PollResult::NothingToDo) << "a new shot out of turn";
    EXPECT_EQ(peer.count("ALVO 7 9 -"), 0);
    EXPECT_EQ(ownBoard.get(3, 1), CELL_WATER);
}

TEST_F(AskingAgainTest, ADamagedShotIsDroppedUnansweredAndNeverReadTheOldWay) {
    turnPhase = TurnPhase::Receiving;
    EXPECT_EQ(receive("TIROE0 1", "TIROE1 1"), PollResult::NothingToDo);
    EXPECT_EQ(receive("ROE2 1", "TIROE2 1"), PollResult::NothingToDo) << "caught in its middle";
    EXPECT_EQ(shotIndex, 0);
    EXPECT_EQ(ownBoard.get(4, 0), CELL_SHIP);
    EXPECT_EQ(ownBoard.get(4, 1), CELL_WATER);
    EXPECT_TRUE(peer.texts.empty());
}

// Before the other station's offer has been heard (its READYs came
// damaged), a numbered shot whose copies both lost their beginning must
// still not land the game's old way: it would land again as the numbered
// shot it is when it comes again, and the half-turn counts would differ.
// The game's own shot still lands however it came.
struct EarlyShotCase {
    const char* name;
    std::string frame;  // as the framing leaves it, a zero byte and all
    bool landsTheOldWay;
};

const EarlyShotCase kEarlyShotCases[] = {
    {"BlankLostKeywordDamaged", "TIROE01#TIRxE0 1#", false},
    {"SeparatorDoubledFirstCopyDamaged", "TIRE0 1##TIROE0 1#", false},
    {"BlankTurnedToAZeroByte",
     std::string("TIROE0\0"
                 "1#TIRxE0 1#",
                 17),
     false},
    {"BlankTurnedToADigit", "TIROE001#TIRxE0 1#", false},
    {"TheGamesOwnShot", "TIROE0#TIROE0#", true},
    {"TheGamesOwnShotLastSeparatorDamaged", "TIROE0#TIROE03", true},
    {"TheGamesOwnShotFirstSeparatorLost", "TIROE0TIROE0#", true},
    {"AChatLineTheOldWay", "MENSAGE TIROE0 1#MENSAGE TIROE0 1#", false},
};

class ShotBeforeTheOffer : public ::testing::TestWithParam<EarlyShotCase> {
  protected:
    FakeMachine machine;
    AskingPeer peer{machine};
    AskingAgain extension;
};

TEST_P(ShotBeforeTheOffer, ADamagedNumberedShotIsDroppedAndLandsOnceWhenItComesAgain) {
    const EarlyShotCase& c = GetParam();
    machine.enterGraphics();
    machine.useTheGamesWaysOut();
    installLineExtension(&extension);
    fillBoard(ownBoard, kValidFleet);
    turnPhase = TurnPhase::Receiving;
    ASSERT_LT(c.frame.size(), sizeof rxBuffer);
    std::memcpy(rxBuffer, c.frame.data(), c.frame.size());
    rxBuffer[c.frame.size()] = '\0';
    actOnMessage();
    EXPECT_EQ(shotIndex, c.landsTheOldWay ? 1 : 0);
    EXPECT_EQ(ownBoard.get(4, 0), c.landsTheOldWay ? CELL_HIT : CELL_SHIP);
    if (c.landsTheOldWay) {
        EXPECT_EQ(peer.bytes.substr(0, 1), std::string(1, static_cast<char>(CELL_SHIP)));
        return;
    }
    EXPECT_EQ(peer.bytes.find(static_cast<char>(CELL_SHIP)), std::string::npos) << "no raw answer";
    std::snprintf(rxBuffer, sizeof rxBuffer, "TIROE0 1#TIROE0 1#");
    EXPECT_EQ(actOnMessage(), PollResult::GotShot);
    EXPECT_EQ(shotIndex, 1) << "landed once";
    EXPECT_EQ(peer.count("ALVO 1 12 C5"), 1);
}

INSTANTIATE_TEST_SUITE_P(Frames, ShotBeforeTheOffer, ::testing::ValuesIn(kEarlyShotCases),
                         CaseName{});

// A repeat brings two more copies: one that agrees with a copy of a frame
// before is taken, as two copies alike in one frame are.
struct CopiesCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> frames;
    int landed;
};

const CopiesCase kCopiesCases[] = {
    {"FirstCopyThenSecond", {{"TIROE0 1", "TIROE1 1"}, {"TIROF0 1", "TIROE0 1"}}, 1},
    {"SecondCopyThenFirst", {{"TIROF0 1", "TIROE0 1"}, {"TIROE0 1", "TIROE0 )"}}, 1},
    {"AfterACaughtMiddle", {{"0 1", "TIROE0 1"}, {"TIROE0 1", "TIROE0 12"}}, 1},
    {"ThreeFramesApart",
     {{"TIROE0 1", "TIROE1 1"}, {"TIROF2 1", "TIROG3 1"}, {"X", "TIROE0 1"}},
     1},
    {"NeverTwiceAlike", {{"TIROE1 1", "TIROE0 2"}, {"TIROE2 1", "TIROE0 3"}}, 0},
    // The same bit of the same byte damaged in a frame and in its repeat:
    // two readings with two votes each, and the next frame settles it.
    {"DamagedAlikeTwice", {{"TIROE0 1", "TIROF0 1"}, {"TIROF0 1", "TIROE0 1"}}, 0},
    {"DamagedAlikeTwiceThenSettled",
     {{"TIROE0 1", "TIROF0 1"}, {"TIROF0 1", "TIROE0 1"}, {"TIROE0 1", "TIRxE0 1"}},
     1},
    {"AnotherTextEachTime", {{"TIROE0 1", "TIROE1 1"}, {"TIROE2 1", "TIROE3 1"}}, 0},
};

class CopiesAcrossFrames : public AskingAgainTest,
                           public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(CopiesAcrossFrames, ACopyThatAgreesWithOneBeforeIsTaken) {
    const CopiesCase& c = GetParam();
    turnPhase = TurnPhase::Receiving;
    for (const auto& [first, second] : c.frames) receive(first, second);
    EXPECT_EQ(shotIndex, c.landed);
    EXPECT_EQ(ownBoard.get(4, 0), c.landed != 0 ? CELL_HIT : CELL_SHIP);
    EXPECT_EQ(ownBoard.get(5, 0), CELL_WATER) << "no damaged reading lands";
    EXPECT_EQ(peer.count("ALVO 1 12 C5"), c.landed);
}

INSTANTIATE_TEST_SUITE_P(Frames, CopiesAcrossFrames, ::testing::ValuesIn(kCopiesCases), CaseName{});

// --- the text check ------------------------------------------------------------------
// Two copies alike cannot tell a text damaged alike in both (the same bit of
// the same byte): the check behind each text, agreed by a READY word, can.

// Which stations offer the check.
enum class CheckOffered : std::uint8_t { ByNeither, ByUsOnly, ByBoth };

void offerCheck(CheckOffered offered) {
    if (offered != CheckOffered::ByNeither) setReadyWordOffer(ReadyWord::TextCheck, Offer::Made);
    if (offered == CheckOffered::ByBoth) notePeerOffers(ReadyWord::TextCheck);
}

// The text as a station that offers the check sends it.
std::string withCheck(const std::string& text) {
    char checked[64];
    std::snprintf(checked, sizeof checked, "%s", text.c_str());
    appendTextCheck(checked, sizeof checked);
    return checked;
}

enum class Lands : std::uint8_t { Nowhere, AtH0, AtH2 };

struct AlikeCase {
    const char* name;
    CheckOffered offered;
    std::string copy;  // both copies of the frame
    Lands lands;
    bool answerChecked;  // the answer carries the check
};

// Seed 9339 at 5%: "TIROH0 7 ~dh" came as "TIROH2 7 ~dh" in both copies.
const AlikeCase kAlikeCases[] = {
    {"SameDigitDamagedInBothCopies", CheckOffered::ByBoth, "TIROH2 7 ~dh", Lands::Nowhere, true},
    {"SameDigitDamagedInBothWithoutTheWord", CheckOffered::ByNeither, "TIROH2 7", Lands::AtH2,
     false},
    {"CheckLetterDamagedInBothCopies", CheckOffered::ByBoth, "TIROH0 7 ~dg", Lands::Nowhere, true},
    {"CheckMarkDamagedInBothCopies", CheckOffered::ByBoth, "TIROH0 7 ^dh", Lands::Nowhere, true},
    {"CheckLostOnceAgreed", CheckOffered::ByBoth, "TIROH0 7", Lands::Nowhere, true},
    {"Whole", CheckOffered::ByBoth, "TIROH0 7 ~dh", Lands::AtH0, true},
    // A check that holds shows that the other station offers it, should its
    // READY have been lost; until then a text without one is taken.
    {"WholeBeforeTheOffer", CheckOffered::ByUsOnly, "TIROH0 7 ~dh", Lands::AtH0, true},
    {"NoCheckBeforeTheOffer", CheckOffered::ByUsOnly, "TIROH0 7", Lands::AtH0, false},
    // Byte for byte as before: a station without the word strips nothing.
    {"ACheckAtAStationWithoutTheWord", CheckOffered::ByNeither, "TIROH0 7 ~dh", Lands::Nowhere,
     false},
};

class DamagedAlike : public AskingAgainTest, public ::testing::WithParamInterface<AlikeCase> {};

TEST_P(DamagedAlike, IsRefusedWithTheCheckAndAskedForAgain) {
    const AlikeCase& c = GetParam();
    offerCheck(c.offered);
    turnPhase = TurnPhase::Receiving;
    const PollResult result = receive(c.copy);
    EXPECT_EQ(result, c.lands == Lands::Nowhere ? PollResult::NothingToDo : PollResult::GotShot);
    EXPECT_EQ(ownBoard.get(7, 0), c.lands == Lands::AtH0 ? CELL_HIT : CELL_SHIP);
    EXPECT_EQ(ownBoard.get(7, 2), c.lands == Lands::AtH2 ? CELL_SPLASH : CELL_WATER);
    if (c.lands == Lands::Nowhere) {
        EXPECT_EQ(peer.bytes, "") << "no answer: the shooter asks again";
        // The shot as it was sent, asked for again, lands where it was aimed.
        const std::string sent =
            c.offered == CheckOffered::ByNeither ? "TIROH0 7" : withCheck("TIROH0 7");
        EXPECT_EQ(receive(sent), PollResult::GotShot);
        EXPECT_EQ(ownBoard.get(7, 0), CELL_HIT);
        EXPECT_EQ(ownBoard.get(7, 2), CELL_WATER);
    }
    EXPECT_EQ(shotIndex, 1) << "landed once";
    // The boards disagree where it landed at H2: the shooter aimed at H0.
    const std::string landed = c.lands == Lands::AtH2 ? "ALVO 7 9 -" : "ALVO 7 12 C4";
    const std::string answer = c.answerChecked ? withCheck(landed) : landed;
    EXPECT_EQ(peer.bytes, answer + "#" + answer + "#*");
}

INSTANTIATE_TEST_SUITE_P(Frames, DamagedAlike, ::testing::ValuesIn(kAlikeCases), CaseName{});

// The shooter: an answer damaged alike in both copies ("ALVO 1 9 -" as "ALVO
// 1 8 -", a miss read as a hit) is a damaged answer, asked for again at once.
struct AlikeAnswerCase {
    const char* name;
    CheckOffered offered;
    std::uint8_t stored;
    int shotsSent;
};

const AlikeAnswerCase kAlikeAnswerCases[] = {
    {"WithTheCheck", CheckOffered::ByBoth, CELL_MISS, 2},
    {"WithoutTheWord", CheckOffered::ByNeither, CELL_HIT, 1},
};

class AnswerDamagedAlike : public AskingAgainTest,
                           public ::testing::WithParamInterface<AlikeAnswerCase> {};

TEST_P(AnswerDamagedAlike, IsAskedForAgainAtOnceWithTheCheck) {
    const AlikeAnswerCase& c = GetParam();
    offerCheck(c.offered);
    peer.checks = c.offered == CheckOffered::ByBoth;
    peer.answersDamagedAlike = 1;
    peer.mostTexts = 20;
    extension.shoot(3, 1);
    EXPECT_EQ(targetBoard.get(3, 1), c.stored);
    EXPECT_EQ(peer.count("TIROD1 1"), c.shotsSent);
    const std::vector<std::uint64_t> gaps = peer.gapsBetween("TIROD1 1");
    if (c.shotsSent > 1) {
        ASSERT_FALSE(gaps.empty());
        EXPECT_LT(gaps.front(), static_cast<std::uint64_t>(kShotSilenceMs)) << "asked at once";
    }
    if (c.offered == CheckOffered::ByBoth) {
        EXPECT_NE(peer.bytes.find(withCheck("TIROD1 1") + "#"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerDamagedAlike, ::testing::ValuesIn(kAlikeAnswerCases),
                         CaseName{});

TEST_F(AskingAgainTest, AShotCutShortByAZeroByteIsDroppedNotTakenTheOldWay) {
    turnPhase = TurnPhase::Receiving;
    // "TIROE0 1#TIROE0 1#" with its blank turned into a 0 byte on the line.
    std::memcpy(rxBuffer,
                "TIROE0\0"
                "1#TIROE0 1#",
                19);
    // Read as a C string, the buffer holds just TIROE0, the plain game's shot. A "%s" copy would
    // have stopped at the 0 byte, hence memcpy; the literal is split so that \0 and the 1 do not
    // join into the single escape \01. The 19 bytes are 7, then 11, then the closing 0.
    EXPECT_EQ(actOnMessage(), PollResult::NothingToDo);
    EXPECT_EQ(shotIndex, 0);
    EXPECT_EQ(ownBoard.get(4, 0), CELL_SHIP);
    // A column request cut at its blank looks like this, which is how the plain game asks.
    std::snprintf(rxBuffer, sizeof rxBuffer, "PEEKC");
    EXPECT_EQ(actOnMessage(), PollResult::NothingToDo);
    // `bytes` is checked rather than `texts`, because a raw answer has no closing '*' and would
    // not show up as a frame.
    EXPECT_EQ(peer.bytes, "") << "no answer, raw or framed";
}

// The chat text holds what look like a shot and a column request. It must be taken as chat from
// its first word and shown whole, with neither of them acted on.
TEST_F(AskingAgainTest, AChatLineTheOldWayIsStillShown) {
    // Typed before the other station heard our offer.
    EXPECT_EQ(receive("MENSAGE TIROA0 e PEEKC"), PollResult::GotChat);
    EXPECT_TRUE(machine.transcript.has("log 10 <other> TIROA0 e PEEKC"));
}

// A forged or damaged run of numbers never lands more than a half-turn's
// three shots, whatever the numbers say.
struct NumberCase {
    const char* name;
    std::vector<std::uint32_t> numbers;
    int landed;
    int answersSent;  // repeats are answered again
};

std::vector<std::uint32_t> everyThirdNumber() {
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t number = 1; number <= 298; number += 3) numbers.push_back(number);
    return numbers;
}

const NumberCase kNumberCases[] = {
    {"EveryThirdNumber", everyThirdNumber(), 1, 1},
    {"Backwards", {3, 2, 1}, 1, 1},
    {"HugeGapsAmongGoodOnes", {1, 4000000000u, 2, 1000, 3}, 3, 3},
    {"EachRepeated", {1, 1, 2, 2, 3, 3}, 3, 6},
    {"MoreThanThreeInOrder", {1, 2, 3, 4, 5, 6}, 3, 3},
    {"RepeatThenMore", {1, 2, 3, 3, 4}, 3, 4},
    {"FirstNumberNotOne", {10, 11, 12}, 3, 3},
    {"NumberZero", {0, 1, 2}, 2, 2},
};

class ForgedNumbers : public AskingAgainTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ForgedNumbers, AtMostThreeNewShotsLandInAHalfTurn) {
    const NumberCase& c = GetParam();
    turnPhase = TurnPhase::Receiving;
    const Board before = ownBoard;
    int cell = 0;
    for (const std::uint32_t number : c.numbers) {
        char shot[32];
        formatShot(shot, sizeof shot, NumberedShot{cell % kBoardSize, cell / kBoardSize, number});
        cell = (cell + 1) % (kBoardSize * kBoardSize);
        receive(shot);
    }
    EXPECT_EQ(shotIndex, c.landed);
    int changed = 0;
    for (std::size_t i = 0; i < sizeof ownBoard.cells; ++i) {
        changed += ownBoard.cells[i] != before.cells[i] ? 1 : 0;
    }
    EXPECT_EQ(changed, c.landed) << "every landed shot here falls on a cell of its own";
    const auto answers = std::count_if(peer.texts.begin(), peer.texts.end(), [](const auto& text) {
        return text.rfind("ALVO ", 0) == 0;
    });
    EXPECT_EQ(answers, c.answersSent);
}

INSTANTIATE_TEST_SUITE_P(Numbers, ForgedNumbers, ::testing::ValuesIn(kNumberCases), CaseName{});

TEST_F(AskingAgainTest, TheNextHalfTurnTakesTheNextNumberOnly) {
    turnPhase = TurnPhase::Receiving;
    receive("TIROA1 1");
    receive("TIROB1 2");
    receive("TIROC1 3");
    shotIndex = 0;  // we have shot; the other station shoots again
    EXPECT_EQ(receive("TIROD1 5"), PollResult::NothingToDo) << "one skipped";
    EXPECT_EQ(receive("TIROD1 4"), PollResult::GotShot);
    EXPECT_EQ(shotIndex, 1);
}

// --- the peek and the chat line ---------------------------------------------------

TEST_F(AskingAgainTest, ALostColumnIsAskedForAgain) {
    // The first PEEKE 1 goes unanswered, so fetchColumn can fill the cells only by asking a second
    // time with the same number.
    peer.requestsToIgnore = 1;
    std::uint8_t cells[kBoardSize] = {};
    extension.fetchColumn(4, cells);
    EXPECT_EQ(peer.count("PEEKE 1"), 2);
    for (int y = 0; y < kBoardSize; ++y) EXPECT_EQ(cells[y], peer.board.get(4, y)) << "row " << y;
}

TEST_F(AskingAgainTest, AColumnRequestIsAnsweredAsAFrameAtTheGamesPace) {
    const std::uint64_t startMs = machine.clock.nowMs();
    EXPECT_EQ(receive("PEEKE 1"), PollResult::NothingToDo);
    // The fake clock moves only when something waits on it, so this shows that the pause took
    // place before the call returned.
    EXPECT_GE(machine.clock.nowMs() - startMs, static_cast<std::uint64_t>(kColumnPauseMs));
    char expected[32];
    std::uint8_t cells[kBoardSize];
    for (int y = 0; y < kBoardSize; ++y) cells[y] = ownBoard.get(4, y);
    formatColumn(expected, sizeof expected, 4, cells);
    // count() compares whole texts, so this one check covers the column letter and the value of
    // each cell.
    EXPECT_EQ(peer.count(expected), 1);
}

TEST_F(AskingAgainTest, AFifthChatLineGivesUpTheOldest) {
    peer.confirmsChat = false;
    for (const char* line : {"um", "dois", "tres", "quatro", "cinco"}) extension.sendChat(line);
    EXPECT_EQ(machine.transcript.linesStartingWith("log 4 <CPU> A mensagem n").size(), 1u);
    serveLineUntil(machine.clock.nowMs() + 10000);
    EXPECT_EQ(peer.count("1 MENSAGE um"), 1) << "given up";
    EXPECT_GT(peer.count("5 MENSAGE cinco"), 1);
}

TEST_F(AskingAgainTest, AConfirmedChatLineGoesOnce) {
    peer.requestsToIgnore = 1;  // the first copy is lost on the way
    // '#' parts the two copies in a frame, so a text containing one would be split in the wrong
    // place and the copies would not match.
    extension.sendChat("ola#rest");
    serveLineUntil(machine.clock.nowMs() + 10000);
    EXPECT_EQ(peer.count("1 MENSAGE ola"), 2) << "cut at its first '#', sent again once";
    EXPECT_TRUE(machine.transcript.linesStartingWith("log 4 <CPU> A mensagem n").empty());
}

TEST_F(AskingAgainTest, AChatLineThatComesTwiceIsShownOnceAndConfirmedTwice) {
    EXPECT_EQ(receive("7 MENSAGE bom dia END"), PollResult::GotChat);
    // A repeat means our LIDO may have been lost, so it is confirmed again but not shown. The
    // number decides this, not the words: the same text under a new number would be a new line.
    EXPECT_EQ(receive("7 MENSAGE bom dia END"), PollResult::NothingToDo);
    EXPECT_EQ(machine.transcript.linesStartingWith("log 10 <other> bom dia END").size(), 1u);
    EXPECT_EQ(peer.count("LIDO 7"), 2);
}

// --- the end ----------------------------------------------------------------------

TEST_F(AskingAgainTest, DefeatWaitsForTheLastAnswerToBeSeen) {
    turnPhase = TurnPhase::Receiving;
    receive("TIROA0 3");
    // The confirmation is already waiting on the line when beforeDefeat() is called, so it should
    // return almost at once and not sit out kSeenWaitMs.
    peer.send("VISTO 3");
    const std::uint64_t startMs = machine.clock.nowMs();
    extension.beforeDefeat();
    EXPECT_LT(machine.clock.nowMs() - startMs, 100u);
}

TEST_F(AskingAgainTest, AWinnerThatMissedEveryEndHearsItAgainWhenItAsks) {
    turnPhase = TurnPhase::Receiving;
    receive("TIROA0 3");
    peer.send("TIROB0 4");  // the winner, with no END, fires on
    machine.keyboard.typeWhenIdle(kEnterKey);
    EXPECT_THROW(endDefeated(), GameExit);
    EXPECT_NE(peer.bytes.find("END#END#$"), std::string::npos);
    EXPECT_EQ(shotIndex, 1) << "the shot does not land";
}

// --- every wait goes on once the line lets it ------------------------------------

// Each wait of asking again, with every copy of what would end it lost for
// a while: longer than any count of repeats would have waited.
enum class Wait : std::uint8_t { ShotAnswer, Column, ChatRead, Seen };

struct WaitCase {
    const char* name;
    Wait wait;
    int lost;  // requests the other station never sees
    const char* request;
};

const WaitCase kWaitCases[] = {
    {"ShotAnswer", Wait::ShotAnswer, 40, "TIROD1 1"},
    {"Column", Wait::Column, 25, "PEEKE 1"},
    {"ChatRead", Wait::ChatRead, 20, "1 MENSAGE ola"},
    {"SeenBeforeDefeat", Wait::Seen, 20, "ALVO 1 9 -"},
};

class EveryWait : public AskingAgainTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(EveryWait, AsksAgainWithGrowingSilencesUntilTheAnswerComes) {
    const WaitCase& c = GetParam();
    peer.requestsToIgnore = c.lost;
    std::uint8_t cells[kBoardSize] = {};
    switch (c.wait) {
        case Wait::ShotAnswer:
            extension.shoot(3, 1);
            EXPECT_EQ(targetBoard.get(3, 1), CELL_MISS);
            break;
        case Wait::Column:
            extension.fetchColumn(4, cells);
            EXPECT_EQ(cells[0], CELL_SHIP);
            break;
        case Wait::ChatRead:
            extension.sendChat("ola");
            while (peer.count("LIDO 1") == 0 && peer.count(c.request) <= c.lost) {
                serveLineUntil(machine.clock.nowMs() + 1000);
            }
            serveLineUntil(machine.clock.nowMs() + 30000);
            EXPECT_TRUE(machine.transcript.linesStartingWith("log 4 <CPU> A mensagem n").empty());
            break;
        case Wait::Seen:
            turnPhase = TurnPhase::Receiving;
            receive("TIROD1 1");
            extension.beforeDefeat();
            break;
    }
    // Once asked, then each lost request once more, then the one answered.
    EXPECT_EQ(peer.count(c.request), c.lost + 1);
    const std::vector<std::uint64_t> gaps = peer.gapsBetween(c.request);
    ASSERT_FALSE(gaps.empty());
    EXPECT_TRUE(std::is_sorted(gaps.begin(), gaps.end())) << "silences only grow";
    EXPECT_LE(gaps.back(), static_cast<std::uint64_t>(kLongestSilenceMs) + 100);
    EXPECT_GE(gaps.back(), static_cast<std::uint64_t>(kLongestSilenceMs)) << "up to the longest";
}

INSTANTIATE_TEST_SUITE_P(Waits, EveryWait, ::testing::ValuesIn(kWaitCases), CaseName{});

// A damaged answer shows that the other station is there: it is asked for
// again at once rather than after the silence.
TEST_F(AskingAgainTest, ADamagedAnswerIsAskedForAgainAtOnce) {
    peer.answersToSpoil = 3;
    extension.shoot(3, 1);
    EXPECT_EQ(targetBoard.get(3, 1), CELL_MISS);
    const std::vector<std::uint64_t> gaps = peer.gapsBetween("TIROD1 1");
    ASSERT_FALSE(gaps.empty());
    EXPECT_LT(gaps.front(), static_cast<std::uint64_t>(kShotSilenceMs));
}

// --- at a station that knows only the game's own messages -------------------------

struct StrayCase {
    const char* name;
    const char* text;
    PollResult result;  // what the game's own dispatcher makes of it
};

// The plain dispatcher takes a shot by its start and passes over the number behind it, and it
// finds a chat line although a number stands before MENSAGE. The frames it has no use for come to
// nothing.
const StrayCase kStrayCases[] = {
    {"Shot", "TIROE0 1", PollResult::GotShot},
    {"Answer", "ALVO 12 12 A5", PollResult::NothingToDo},
    {"Seen", "VISTO 12", PollResult::NothingToDo},
    {"Chat", "3 MENSAGE ola", PollResult::GotChat},
    {"ChatRead", "LIDO 3", PollResult::NothingToDo},
    {"ColumnRequest", "PEEKC 1", PollResult::NothingToDo},
    {"Column", "COLUNA C 1111111111", PollResult::NothingToDo},
    {"Ready", "READY 1 5 1 AGAIN1", PollResult::GotReady},
};

// No extension is installed here, so the game's own dispatcher meets the new frames alone, as it
// would at a station that ignores the word in READY.
class AtAPlainStation : public ::testing::TestWithParam<StrayCase> {
  protected:
    FakeMachine machine;
};

TEST_P(AtAPlainStation, EachNewFrameReadsAsWhatItIsOrAsNothing) {
    machine.enterGraphics();
    fillBoard(ownBoard, kValidFleet);
    turnPhase = TurnPhase::Receiving;
    std::snprintf(rxBuffer, sizeof rxBuffer, "%s#%s#", GetParam().text, GetParam().text);
    EXPECT_EQ(actOnMessage(), GetParam().result) << "and the game goes on: no END, no ESC";
    if (GetParam().result == PollResult::GotChat) {
        // The number in front of MENSAGE is not shown to the player.
        EXPECT_TRUE(machine.transcript.has("log 10 <other> ola"));
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, AtAPlainStation, ::testing::ValuesIn(kStrayCases), CaseName{});

}  // namespace
