#include "after_game/after_game.h"

#include <algorithm>
#include <cstdio>

#include "asking_again/checked_texts.h"
#include "asking_again/frames.h"
#include "game/board_view.h"
#include "game/game_state.h"
#include "game/look.h"
#include "game/ready_words.h"
#include "link/catalogue.h"
#include "link/framing.h"
#include "link/port.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/message_panel.h"
#include "screen/status_box.h"
#include "screen/surfaces.h"
#include "screen/translation.h"

// The offer's line is written out where it is drawn, for the check of the
// catalogues that every translation fits its place.
static_assert(kOfferLineY == 278);

namespace {

std::uint64_t nowMs() {
    return surfaces().clock->nowMs();
}

bool playedByComputer(bool (*shown)(ReadyWord)) {
    return shown(ReadyWord::PlayedByComputer1) || shown(ReadyWord::PlayedByComputer2) ||
           shown(ReadyWord::PlayedByComputer3);
}

// Two computer players would each wait for the other to choose: they
// leave after one game, as a station without the after-game does.
bool bothPlayedByComputer() {
    return playedByComputer(weOffer) && playedByComputer(peerOffers);
}

}  // namespace

void AfterGameExtension::send(const char* text) {
    sendText(text);
}

void AfterGameExtension::sendWish(unsigned game, Started started) {
    char text[24];
    formatNewGame(text, sizeof text, game, started);
    send(text);
}

void AfterGameExtension::schedule(Repeat& repeat, int silenceMs) {
    repeat.due = true;
    repeat.silenceMs = silenceMs;
    repeat.againAtMs = nowMs() + static_cast<std::uint64_t>(silenceMs);
}

void AfterGameExtension::sendAgainWhenDue(Repeat& repeat, const char* text) {
    if (!repeat.due || peerGone_ || nowMs() < repeat.againAtMs) return;
    send(text);
    repeat.silenceMs =
        std::min(repeat.silenceMs + repeat.silenceMs / 2, kLongestAfterGameSilenceMs);
    repeat.againAtMs = nowMs() + static_cast<std::uint64_t>(repeat.silenceMs);
}

std::optional<PollResult> AfterGameExtension::actOn(const char* received) {
    if (!looksLikeAfterGameText(received)) return std::nullopt;
    char text[kReceiveCapacity + 1];
    if (!takeWholeText(received, text, sizeof text)) return PollResult::NothingToDo;
    // While a game is played only the end of a game before can still be
    // speaking: a station that missed our receipt or our wish.
    unsigned game = 0;
    FleetCells cells{};
    Started started = Started::Not;
    char answer[24];
    if (parseReveal(text, game, cells) && game < game_) {
        formatRevealReceived(answer, sizeof answer, game);
        send(answer);
    } else if (parseNewGame(text, game, started) && game < game_ && started == Started::Not) {
        sendWish(game, Started::Already);
    }
    return PollResult::NothingToDo;
}

void AfterGameExtension::atEnd(Ending ending, const EndText& text) {
    atEnd_ = true;
    ending_ = ending;
    endText_ = text;
    offered_ = !bothPlayedByComputer();
    formatReveal(reveal_, sizeof reveal_, game_, ownBoard);
    send(reveal_);
    schedule(revealRepeat_, kRevealSilenceMs);
    if (offered_) {
        showStatusText(tr("Prima N para um novo jogo."), 10, 278);
        tellNewGameOffered();
    }
    tellEnding(ending);
    for (;;) {
        // Once the other station has gone nothing more will come: only the
        // keys are left to wait for.
        if (peerGone_ || kbhit()) {
            const int key = getch();
            // A key without a character: its scan code is no choice.
            if (key == kExtendedKey) {
                getch();
                continue;
            }
            if (key == kEnter) {
                depart();
                return;
            }
            if ((key == kNewGameKey || key == kNewGameCapitalKey) && offered_ && !peerGone_ &&
                !weWish_) {
                wish();
            }
            continue;
        }
        if (linkLost()) {
            peerGone();
            continue;
        }
        serviceDue();
        receiveMessage(kReceiveCapacity, msUntilDue());
        if (linkTimedOut == 0 && rxBuffer[0] != '\0') take(rxBuffer);
    }
}

void AfterGameExtension::take(const char* received) {
    // A winner that missed every END still asks for the answer to its
    // shot, and hears END again instead.
    if (ending_ == Ending::Lost && agreed(ReadyWord::AskAgain) && looksLikeNumberedShot(received)) {
        sendMessageAcknowledgedFrame(kEndText);
        return;
    }
    char text[kReceiveCapacity + 1];
    if (!takeWholeText(received, text, sizeof text)) return;
    unsigned game = 0;
    FleetCells cells{};
    Started started = Started::Not;
    if (parseReveal(text, game, cells)) {
        takeReveal(game, cells);
    } else if (parseRevealReceived(text, game)) {
        if (game == game_) revealRepeat_.due = false;
    } else if (parseNewGame(text, game, started)) {
        if (game == game_) takeWish(started);
        if (game < game_ && started == Started::Not) sendWish(game, Started::Already);
    } else if (parseDeparture(text, game)) {
        if (game == game_) peerGone();
    }
}

void AfterGameExtension::takeReveal(unsigned game, const FleetCells& cells) {
    if (game > game_) return;
    // Every copy is answered: the receipt of the one before was lost.
    char answer[24];
    formatRevealReceived(answer, sizeof answer, game);
    send(answer);
    if (game != game_ || revealCame_) return;
    revealCame_ = true;
    theGame.revealed = cells;
    if (salvoLook()) showBoard(targetBoard);
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            const std::uint8_t cell = targetBoard.get(x, y);
            if (cells[static_cast<std::size_t>(x * kBoardSize + y)] && cell != CELL_HIT &&
                cell != CELL_SHIP) {
                tellFleetRevealed(x, y);
            }
        }
    }
}

void AfterGameExtension::takeWish(Started started) {
    if (peerGone_) return;
    if (started == Started::Already) peerStarted_ = Started::Already;
    if (!peerWishes_) {
        peerWishes_ = true;
        if (offered_) {
            char line[kLogTextBytes];
            std::snprintf(line, sizeof line, "%s", tr("O outro jogador quer um novo jogo."));
            logMessage("<CPU>", line, kPeerChoiceColour);
            showPanelAndEndTexts();
        }
        tellPeerWantsNewGame();
    }
    if (weWish_) startNext();
}

void AfterGameExtension::wish() {
    weWish_ = true;
    if (peerWishes_) startNext();
    formatNewGame(wish_, sizeof wish_, game_, Started::Not);
    send(wish_);
    schedule(wishRepeat_, kWishSilenceMs);
    showStatusText(tr("Novo jogo pedido...aguarde pelo outro jogador."), 10, 278);
}

void AfterGameExtension::startNext() {
    // The other station starts once it has our wish; a station that has
    // started already says so, and is not answered.
    if (peerStarted_ == Started::Not) sendWish(game_, Started::Already);
    throw NewGameStarts{game_ + 1};
}

void AfterGameExtension::peerGone() {
    if (peerGone_) return;
    peerGone_ = true;
    if (offered_) {
        showStatusText("", 10, kOfferLineY);
        {
            char line[kLogTextBytes];
            std::snprintf(line, sizeof line, "%s", tr("O outro jogador saiu."));
            logMessage("<CPU>", line, kPeerChoiceColour);
            showPanelAndEndTexts();
        }
    }
    tellPeerLeft();
}

void AfterGameExtension::depart() {
    char text[24];
    formatDeparture(text, sizeof text, game_);
    for (int copy = 0; copy < kDepartureCopies; ++copy) {
        if (copy > 0) delay(kDepartureGapMs);
        send(text);
    }
}

void AfterGameExtension::leaveAtOnce() {
    if (!atEnd_) {
        // The game was still on: the other station hears the give-up as the
        // game has always said it, then sees the fleet once.
        sendMessage(kGiveUpText);
        formatReveal(reveal_, sizeof reveal_, game_, ownBoard);
        send(reveal_);
    }
    depart();
}

void AfterGameExtension::serviceDue() {
    sendAgainWhenDue(revealRepeat_, reveal_);
    sendAgainWhenDue(wishRepeat_, wish_);
}

int AfterGameExtension::msUntilDue() const {
    std::uint64_t leftMs = kEndIdleWaitMs;
    const std::uint64_t now = nowMs();
    for (const Repeat* repeat : {&revealRepeat_, &wishRepeat_}) {
        if (!repeat->due) continue;
        leftMs = std::min(leftMs, repeat->againAtMs > now ? repeat->againAtMs - now : 0);
    }
    return static_cast<int>(leftMs);
}

void AfterGameExtension::showEndTexts() {
    // The panel's redraw covers a text that stands over it (the defeat's).
    showStatusText(endText_.shown, 10, endText_.textY);
}

void AfterGameExtension::showPanelAndEndTexts() {
    drawMessagePanel();
    showEndTexts();
}

void AfterGameExtension::beginNextGame() {
    const unsigned next = game_ + 1;
    *this = AfterGameExtension{};
    game_ = next;
}

void AfterGameExtension::reset() {
    *this = AfterGameExtension{};
}
