#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/answers.h"
#include "game/dispatcher.h"
#include "game/game_state.h"
#include "game/ready_wait.h"
#include "game/ready_words.h"
#include "game/turn_order.h"
#include "link/framing.h"
#include "link/port.h"
#include "screen/console.h"
#include "screen/graphics.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "testing/player_keys.h"
#include "tests/support/paced_line.h"
#include "tests/support/peer_game_test.h"
#include "tests/support/test_cases.h"

namespace {

constexpr const char* kWaitingText = "status 10 300 Aguardar pelo adversario concluir a colocação";

class ReadyExchange : public PeerGameTest {
  protected:
    void SetUp() override {
        PeerGameTest::SetUp();
        machine.host.token = 5000;
    }
    // What the other station sees as our READY texts.
    int readiesSent() const { return peer.count("READY "); }
};

struct OrderCase {
    const char* name;
    const char* peerReady;    // what the other station says, as it finishes
    bool peerFinishedBefore;  // its READY was here before our player finished
    std::uint16_t expectedTurn;
    bool waited;
};

class ReadyOrder : public ReadyExchange, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ReadyOrder, BothStationsAgreeWhoShoots) {
    const OrderCase& c = GetParam();
    if (c.peerFinishedBefore) {
        peer.send(c.peerReady);
    } else {
        // The other station answers our READY with its own.
        peer.onText = [&](const std::string& text) {
            if (text.rfind("READY", 0) == 0 && peer.count("READY") == 1) peer.send(c.peerReady);
        };
    }
    exchangeReady();
    EXPECT_EQ(myTurn, c.expectedTurn);
    EXPECT_EQ(machine.transcript.has(kWaitingText), c.waited);
    EXPECT_TRUE(machine.transcript.has("log 15 <CPU> O outro jogador está preparado!!!"));
    ASSERT_FALSE(peer.texts.empty());
    const std::string claim = c.peerFinishedBefore ? "READY 2 5000 1" : "READY 1 5000 0";
    EXPECT_EQ(peer.texts.front(), claim);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadyOrder,
                         ::testing::Values(
                             // The original station sends a bare READY and plays by who came first.
                             OrderCase{"BareStationFinishedFirst", "READY", true, 0, false},
                             OrderCase{"BareStationFinishedSecond", "READY", false, 1, true},
                             OrderCase{"OurKindFinishedFirst", "READY 1 77 0", true, 0, false},
                             OrderCase{"OurKindFinishedSecond", "READY 2 77 1", false, 1, true},
                             // Both think they were first (a READY lost, or both at once): the
                             // higher token shoots.
                             OrderCase{"TieWonByOurHigherToken", "READY 1 4999 0", false, 1, true},
                             OrderCase{"TieLostToTheirHigherToken", "READY 1 5001 0", false, 0,
                                       true}),
                         CaseName{});

TEST_F(ReadyExchange, ALineThatNeverPausesDoesNotHoldBackEscape) {
    // Before our READY the messages that are waiting are read until the
    // line pauses, and no key meanwhile: a byte every 10 ms never pauses.
    PacedLine line(machine, std::string(100000, 'x'), 10, 0, kEscapeKey + kEnterKey);
    surfaces().line = &line;
    EXPECT_THROW(exchangeReady(), GameExit);
    EXPECT_TRUE(machine.transcript.has("status 10 300 Desistiu de jogar...Prima tecla ENTER."));
    EXPECT_LE(machine.clock.nowMs() - line.keyTypedAtMs,
              static_cast<std::uint64_t>(kCatchUpLimitMs + kFrameTimeLimitMs));
}

TEST_F(ReadyExchange, OurReadyGoesAgainWhileTheOtherStationIsSilent) {
    peer.onText = [&](const std::string&) {
        if (readiesSent() == 3) peer.send("READY 2 1 1");
    };
    exchangeReady();
    EXPECT_EQ(readiesSent(), 3);
    EXPECT_EQ(myTurn, 1);
    EXPECT_EQ(machine.transcript.lines.end() -
                  std::find(machine.transcript.lines.begin(), machine.transcript.lines.end(),
                            "log 15 <CPU> O outro jogador está preparado!!!"),
              1)
        << "heard once, logged once";
}

// Between two stations with words in their READYs ours goes again at most
// 2 s apart, since the other answers each READY it reads; toward any other
// station it backs off to 8 s as it always has.
struct ResendCase {
    const char* name;
    Offer ours;                // the word this station offers
    const char* peersDamaged;  // a damaged READY of the other station's, before ours
    std::vector<std::uint64_t> gapsMs;
};

const ResendCase kResendCases[] = {
    {"BothWithWords",
     Offer::Made,
     "READY 1 7 0 FIM1#READY 1 77 0 FIM1#*",
     {1000, 2000, 2000, 2000}},
    {"PeerWithoutWords", Offer::Made, "READY 1 7 0#READY 1 77 0#*", {1000, 2000, 4000, 8000}},
    {"PeerSilent", Offer::Made, "", {1000, 2000, 4000, 8000}},
    {"WeHaveNoWords",
     Offer::Withheld,
     "READY 1 7 0 FIM1#READY 1 77 0 FIM1#*",
     {1000, 2000, 4000, 8000}},
};

class ReadyResend : public ReadyExchange, public ::testing::WithParamInterface<ResendCase> {};

TEST_P(ReadyResend, OursGoesAgainSoonerOnlyBetweenStationsWithWords) {
    const ResendCase& c = GetParam();
    setReadyWordOffer(ReadyWord::LastShotEnds, c.ours);
    peer.sendRaw(c.peersDamaged);
    std::vector<std::uint64_t> sentAtMs;
    const std::size_t readies = c.gapsMs.size() + 1;
    peer.onText = [&](const std::string& text) {
        if (text.rfind("READY ", 0) != 0) return;
        sentAtMs.push_back(machine.clock.nowMs());
        if (sentAtMs.size() == readies) peer.send("READY 2 1 1");
    };
    exchangeReady();
    ASSERT_EQ(sentAtMs.size(), readies);
    for (std::size_t i = 0; i < c.gapsMs.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(sentAtMs[i + 1] - sentAtMs[i]),
                    static_cast<double>(c.gapsMs[i]), 50.0)
            << "gap " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, ReadyResend, ::testing::ValuesIn(kResendCases), CaseName{});

TEST_F(ReadyExchange, AReadyLeftUnreadByAFastTypistIsActedOnBeforeWeClaim) {
    // The other station finished first, but this player typed so fast that
    // the line was never read: the READY still sits on it.
    peer.send("READY 1 9 0");
    exchangeReady();
    EXPECT_EQ(myTurn, 0);
    EXPECT_FALSE(machine.transcript.has(kWaitingText));
    EXPECT_EQ(peer.texts.front(), "READY 2 5000 1");
}

TEST_F(ReadyExchange, AShotDuringTheWaitMeansTheOtherStationShootsAndCounts) {
    fillBoard(ownBoard, kValidFleet);
    peer.onText = [&](const std::string& text) {
        if (text.rfind("READY", 0) == 0 && readiesSent() == 1) peer.send("TIROJ9");
    };
    exchangeReady();
    EXPECT_EQ(myTurn, 0);
    EXPECT_TRUE(receivingAlreadyBegun);
    EXPECT_EQ(shotIndex, 1) << "the shot answered in the wait counts in the first half-turn";
    EXPECT_EQ(ownBoard.get(9, 9), CELL_SPLASH);
}

TEST_F(ReadyExchange, ARepeatedReadyFromTheOtherStationIsAnswered) {
    peer.send("READY 1 1 0");
    exchangeReady();
    ASSERT_EQ(myTurn, 0);
    const int before = readiesSent();
    peer.send("READY 1 1 0");  // it did not hear ours
    EXPECT_EQ(pollRemote(), PollResult::GotReady);
    EXPECT_EQ(readiesSent(), before + 1);
}

TEST_F(ReadyExchange, EscapeInTheWaitGivesUpAndChatWorks) {
    machine.keyboard.typeWhenIdle("dola\r");
    machine.keyboard.typeWhenIdle("D\x1B\r");
    EXPECT_THROW(exchangeReady(), GameExit);
    EXPECT_TRUE(machine.transcript.has("log 14 <ME> ola"));
    EXPECT_TRUE(machine.transcript.has("status 10 300 Desistiu de jogar...Prima tecla ENTER."));
    EXPECT_EQ(peer.count("MENSAGE ola"), 1);
    EXPECT_EQ(peer.count("ESC"), 1);
}

TEST_F(ReadyExchange, ALostLinkInTheWaitEndsTheGameWithItsText) {
    machine.cable.endA().cut();
    machine.keyboard.typeWhenIdle("x");
    machine.keyboard.typeWhenIdle("\r");
    EXPECT_THROW(exchangeReady(), GameExit);
    EXPECT_TRUE(machine.transcript.has(
        "status 10 300 Ligação perdida com o outro computador...prima ENTER"));
    EXPECT_EQ(machine.transcript.lines.back(), "exit 0");
}

}  // namespace
