/*
 * Alternates shooting and receiving until our own board has no intact segment, the one case in
 * which the loop returns. myTurn picks the half-turn, and each half flips it on leaving. Both
 * count in the shared shotIndex, which advances where an answer is stored or a shot lands, not in
 * these loops.
 */
#include "game/turns.h"

#include <cstdio>

#include "game/answers.h"
#include "game/chat_message.h"
#include "game/dispatcher.h"
#include "game/game_events.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/line_extension.h"
#include "game/peek.h"
#include "game/ready_wait.h"
#include "game/shots.h"
#include "game/sounds.h"
#include "game/steer_cursor.h"
#include "link/catalogue.h"
#include "link/framing.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/status_box.h"
#include "screen/translation.h"

namespace {

constexpr int kEndRounds = 3;  // some 15 s on a silent line

bool isShotNumber(std::uint8_t n) {
    return shotIndex == n;
}

void shoot() {
    const int x = targetBoard.cursorX();
    const int y = targetBoard.cursorY();
    if (LineExtension* extension = agreedExtension()) {
        extension->shoot(x, y);
        return;
    }
    // Column 2, row 7 gives TIROC7: six characters and the terminating zero fit.
    char shot[8];
    std::snprintf(shot, sizeof shot, kShotFormat, kFirstColumnLetter + x, kFirstRowDigit + y);
    // Raw bytes left over on the line (a repeated peek answer) must not be
    // taken for this shot's answer.
    catchUpWithLine(0);
    sendMessage(shot);
    storeShotAnswer(x, y, awaitCellByte());
}

void shootingHalfTurn() {
    shotIndex = 0;
    // A key that fires nothing leaves shotIndex alone, so the same shot is asked for again.
    while (shotIndex < kShotsPerTurn) {
        char status[32];
        std::snprintf(status, sizeof status, tr("ENVIAR TIRO %d"), shotIndex);
        showStatus(status, 10, 300);
        tellAsked(Prompt::Aim, shotIndex);
        flushKeyboard();
        const int key = steerCursor(targetBoard);
        if (key == kEscape) giveUp();
        // At 2, two shots are spent and the third is still to be aimed.
        if (key == kPeekKey && isShotNumber(2) && peekUsed == 0) downloadBoard();
        if (key == kShowPeekKey && peekUsed != 0) peekBoard.draw();
        if (key == kEnter && shotWouldTellNothing(targetBoard.cursorX(), targetBoard.cursorY())) {
            playRefusalBuzz();
        } else if (key == kEnter) {
            shoot();
        }
    }
    myTurn = 0;
}

void receivingHalfTurn() {
    // Shots counted before this half-turn was entered are kept; a reset would forget them. The
    // flag is then cleared so that the next half-turn starts from 0.
    if (!receivingAlreadyBegun) shotIndex = 0;
    receivingAlreadyBegun = false;
    turnPhase = TurnPhase::Receiving;
    while (!receivingHalfTurnOver()) {
        char status[32];
        std::snprintf(status, sizeof status, tr("A RECEBER o TIRO %d"), shotIndex);
        showStatus(status, 10, 300);
        tellAsked(Prompt::Receive, shotIndex);
        // Shots land inside this call, which moves the count the loop tests.
        if (pollRemote() == PollResult::KeyWaiting) {
            const int key = getch();
            if (key == kChatKey) composeMessage();
            if (key == kEscape) giveUp();
        }
    }
    turnPhase = TurnPhase::NotReceiving;
    myTurn = 1;
}

}  // namespace

void playTurns() {
    for (;;) {
        if (!ownBoard.contains(CELL_SHIP)) {
            showStatusText(tr("you loose...finidi"), 10, 300);
            if (LineExtension* extension = agreedExtension()) extension->beforeDefeat();
            // The defeat is known here whatever the line does: the winner,
            // already waiting for Enter, no longer reads it, so an END whose
            // '&' was lost would otherwise go again for ever.
            sendAcknowledgedWithin(kEndText, kEndRounds);
            return;
        }
        // Not an else: shooting leaves myTurn at 0, so receiving follows in the same pass, and the
        // fleet is checked before we shoot again.
        if (myTurn != 0) shootingHalfTurn();
        if (myTurn == 0) receivingHalfTurn();
    }
}
