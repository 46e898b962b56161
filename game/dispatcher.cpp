#include "game/dispatcher.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/line_extension.h"
#include "game/turn_order.h"
#include "link/catalogue.h"
#include "link/framing.h"
#include "link/port.h"
#include "screen/console.h"
#include "screen/message_panel.h"
#include "screen/status_box.h"
#include "screen/surfaces.h"

namespace {

// The longest wait on an idle line before the loop looks again at what no
// wait wakes for: a link that went while the wait was on.
constexpr int kIdleLineWaitMs = 250;

// The text a message shows starts `offset` bytes into its keyword; a cut
// message may end before that, and then shows nothing.
char* shownText(char* keyword, std::size_t offset) {
    static char nothing[1];
    nothing[0] = '\0';
    return std::strlen(keyword) >= offset ? keyword + offset : nothing;
}

void sendRaw(std::uint8_t value) {
    const char byte = static_cast<char>(value);
    sendByte(&byte);
}

void tone(int toneHz, int lengthMs) {
    sound(toneHz);
    delay(lengthMs);
}

// Ten cells of one column of our board, each after a pause. A column off
// the board answers as open water, so the other station still gets the
// ten bytes it waits for.
void answerPeek(const char* keyword) {
    const int x = keyword[lengthOf(kPeekKeyword)] - kFirstColumnLetter;
    for (int y = 0; y < kBoardSize; ++y) {
        const std::uint8_t cell = ownBoard.get(x, y);
        delay(kPeekPaceMs);
        sendRaw(cell);
    }
}

// One shot at our board: the cell changes, the shooter gets its value.
void answerShot(const char* keyword) {
    const char* cell = keyword + lengthOf(kShotKeyword);
    const int x = cell[0] - kFirstColumnLetter;
    // The digit is read only where the text has one: a keyword at the very
    // end of the text must not read past it.
    const int y = cell[0] != '\0' ? cell[1] - kFirstRowDigit : -1;
    if (!onBoard(x, y)) {
        // A shot damaged on the line fell nowhere: the shooter learns
        // nothing of its cell, but both stations still count the shot.
        ++shotIndex;
        sendRaw(CELL_WATER);
        return;
    }
    const std::uint8_t result = ownBoard.takeShot(x, y);
    ownBoard.draw();
    ++shotIndex;
    sendRaw(result);
    if (result != CELL_SHIP) return;

    playHitFanfare();
    const std::uint8_t intact = ownBoard.walkShip(x, y, WalkMode::IntactSegments);
    const char size = static_cast<char>('0' + ownBoard.walkShip(x, y, WalkMode::Size));
    char report[48];
    if (intact != 0) {
        std::snprintf(report, sizeof report, kHitReportFormat, size);
    } else {
        std::snprintf(report, sizeof report, kSunkReportFormat, size);
    }
    sendMessage(report);
}

[[noreturn]] void endWithText(const char* text) {
    showStatusText(text, 10, 300);
    waitForEnter();
    quitGame(0);
}

}  // namespace

// A station that keeps to the turn order shoots only while we receive, or
// while we agree who starts and it may have started, three times a
// half-turn. Any other shot (a hostile station, or a frame repeated by a
// damaged line) would splash a fleet being placed or sink one at will.
bool shotAllowed() {
    if (shotIndex >= kShotsPerTurn) return false;
    switch (turnPhase) {
        case TurnPhase::Receiving:
            return true;
        case TurnPhase::AgreeingOrder:
            return decideOrder() != Order::Shoot;
        case TurnPhase::NotReceiving:
            break;
    }
    return false;
}

void noteShotWhileAgreeing() {
    // A shot while we still wait to agree who starts: the other station
    // has decided that it does.
    if (turnOrder.sent && decideOrder() == Order::Undecided) turnOrder.peerShooting = true;
}

void playHitFanfare() {
    tone(500, 50);
    tone(1000, 50);
    tone(1500, 50);
    nosound();
}

void showChat(char* shown) {
    logMessage("<other>", shown, 10);
    drawMessagePanel();
    tone(1000, 50);
    nosound();
}

void showHitReport(char* shown) {
    logMessage("<CPU>", shown, 4);
    drawMessagePanel();
}

void showSunkReport(int x, int y, char* shown) {
    targetBoard.walkShip(x, y, WalkMode::MarkSurroundings);
    targetBoard.draw();
    logMessage("<CPU>", shown, 12);
    drawMessagePanel();
}

PollResult actOnMessage() {
    if (LineExtension* extension = listeningExtension()) {
        if (const std::optional<PollResult> result = extension->actOn(rxBuffer)) return *result;
    }
    if (char* keyword = std::strstr(rxBuffer, kChatKeyword)) {
        showChat(shownText(keyword, lengthOf(kChatPrefix)));
        return PollResult::GotChat;
    }
    if (std::strstr(rxBuffer, kReadyKeyword)) {
        bool wantsReply = false;
        const ReadyNews news = takeReady(rxBuffer, wantsReply);
        if (news == ReadyNews::Damaged) {
            // A station that says READY with claims is deciding who starts
            // and will say it again; ours may be what it still lacks.
            if (turnOrder.sent && carriesClaims(rxBuffer)) sendReady();
            return PollResult::NothingToDo;
        }
        // Our READY may come more than once; the player hears of it once.
        if (news == ReadyNews::First) {
            char text[] = "O outro jogador est\xA0 preparado!!!";
            logMessage("<CPU>", text, 15);
            drawMessagePanel();
        }
        myTurn = 0;
        if (wantsReply && turnOrder.sent) sendReady();
        return PollResult::GotReady;
    }
    if (std::strstr(rxBuffer, kGiveUpText)) endWithText("O outro jogador desistiu...prima ENTER");
    if (std::strstr(rxBuffer, kEndText)) {
        endWithText("O outro jogador j\xA0 era...voc\x88 ganhou...Prima ENTER");
    }
    if (char* keyword = std::strstr(rxBuffer, kHitReportKeyword)) {
        showHitReport(shownText(keyword, kReportTextOffset));
        return PollResult::GotHitReport;
    }
    if (char* keyword = std::strstr(rxBuffer, kSunkReportKeyword)) {
        showSunkReport(targetBoard.cursorX(), targetBoard.cursorY(),
                       shownText(keyword, kReportTextOffset));
        return PollResult::GotSunkReport;
    }
    if (char* keyword = std::strstr(rxBuffer, kPeekKeyword)) answerPeek(keyword);
    if (char* keyword = std::strstr(rxBuffer, kShotKeyword)) {
        if (!shotAllowed()) return PollResult::NothingToDo;
        noteShotWhileAgreeing();
        answerShot(keyword);
        return PollResult::GotShot;
    }
    return PollResult::NothingToDo;
}

PollResult serveLineUntil(std::uint64_t deadlineMs) {
    for (;;) {
        if (kbhit()) return PollResult::KeyWaiting;
        if (linkLost()) endForLostLink();
        LineExtension* extension = listeningExtension();
        if (extension != nullptr) extension->serviceDue();
        const std::uint64_t nowMs = surfaces().clock->nowMs();
        if (nowMs >= deadlineMs) return PollResult::DeadlinePassed;
        // A key, a byte or the deadline ends the wait at once, so a long
        // one delays nothing; short ones would only wake the station for
        // nothing fifty times a second.
        std::uint64_t leftMs = std::min<std::uint64_t>(deadlineMs - nowMs, kIdleLineWaitMs);
        if (extension != nullptr) leftMs = std::min(leftMs, extension->msUntilDue(nowMs));
        const int waitMs = static_cast<int>(leftMs);
        receiveMessage(kReceiveCapacity, waitMs);
        const PollResult result = actOnMessage();
        if (result != PollResult::NothingToDo) return result;
    }
}

PollResult pollRemote() {
    return serveLineUntil(UINT64_MAX);
}

void serveLineUntilKey() {
    while (pollRemote() != PollResult::KeyWaiting) {
    }
}

void sendReady() {
    char text[32];
    formatReady(text, sizeof text);
    sendMessage(text);
    turnOrder.sent = true;
}
