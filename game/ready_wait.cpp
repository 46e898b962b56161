#include "game/ready_wait.h"

#include <algorithm>

#include "game/answers.h"
#include "game/chat_message.h"
#include "game/dispatcher.h"
#include "game/game_events.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/line_extension.h"
#include "game/ready_words.h"
#include "game/turn_order.h"
#include "link/framing.h"
#include "link/port.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/status_box.h"
#include "screen/surfaces.h"
#include "screen/translation.h"

bool receivingAlreadyBegun = false;

void resetGamePhases() {
    receivingAlreadyBegun = false;
    resetTurnOrder();
}

namespace {

// A READY can be lost on the line; until the other station's comes, ours
// goes again, less and less often so that an older station that logs
// every READY is not flooded. A station whose READYs show words is one of
// ours, which answers each READY it reads, whole or not: through a bad
// line it takes several of ours, and they need not wait so long.
constexpr int kFirstResendMs = 1000;
constexpr int kLongestResendMs = 8000;
constexpr int kLongestResendToWordsMs = 2000;

// Both stations put words in their READYs: neither is built to the design.
bool bothSpeakWords() {
    bool weSpeakWords = false;
    for (std::size_t i = 0; i < kReadyWordCount; ++i) {
        weSpeakWords = weSpeakWords || weOffer(static_cast<ReadyWord>(i));
    }
    return weSpeakWords && readyWordsSeen();
}

std::uint32_t randomToken() {
    return surfaces().host->randomToken();
}

}  // namespace

void exchangeReady() {
    // Messages that reached us while the player was still busy placing are
    // acted on before we say whether we finished first. Keys the player
    // typed ahead must not stop this: they are what kept the line unread.
    catchUpWithLine(kByteTimeoutMs);
    turnOrder.ourClaim = turnOrder.heardPeer ? Claim::FinishedSecond : Claim::FinishedFirst;
    turnOrder.ourToken = randomToken();
    shotIndex = 0;
    sendReady();
    // From now on the other station may have decided that it starts.
    turnPhase = TurnPhase::AgreeingOrder;

    if (decideOrder() == Order::Undecided) {
        showStatusText(tr("Aguardar pelo adversario concluir a coloca\x87\x84o"), 10, 300);
        tellAsked(Prompt::AwaitPeer);
        ClockSurface& clock = *surfaces().clock;
        int resendMs = kFirstResendMs;
        std::uint64_t resendAt = clock.nowMs() + static_cast<std::uint64_t>(resendMs);
        while (decideOrder() == Order::Undecided) {
            const PollResult result = serveLineUntil(resendAt);
            if (result == PollResult::KeyWaiting) {
                const int key = getch();
                if (key == kChatKey) composeMessage();
                if (key == kEscape) giveUp();
            }
            if (decideOrder() == Order::Undecided && clock.nowMs() >= resendAt) {
                sendReady();
                const int longestMs = bothSpeakWords() ? kLongestResendToWordsMs : kLongestResendMs;
                resendMs = std::min(resendMs * 2, longestMs);
                resendAt = clock.nowMs() + static_cast<std::uint64_t>(resendMs);
            }
        }
    }
    turnPhase = TurnPhase::NotReceiving;
    receivingAlreadyBegun = turnOrder.peerShooting;
    if (!receivingAlreadyBegun) shotIndex = 0;
    myTurn = decideOrder() == Order::Shoot ? 1 : 0;
}

void guardUnboundedWait() {
    if (linkLost()) endForLostLink();
    while (kbhit()) {
        if (getch() == kEscape) giveUp();
    }
}
