/*
 * Carries the ways out of a game and the resets around a run. An ending first records its result,
 * then shows or sends what the other side and the player need, and finishes in quitGame. Because
 * recordGame acts once a game, the first ending reached is the one that counts. Where both
 * stations agree on the after-game, that object takes over the wait for Enter.
 */
#include "game/lifecycle.h"

#include "board/ship_walk.h"
#include "game/after_game.h"
#include "game/dispatcher.h"
#include "game/game_events.h"
#include "game/game_record.h"
#include "game/game_state.h"
#include "game/line_extension.h"
#include "game/look.h"
#include "game/ready_wait.h"
#include "game/stack_overflow.h"
#include "link/catalogue.h"
#include "link/framing.h"
#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/keys.h"
#include "screen/message_panel.h"
#include "screen/starfield.h"
#include "screen/status_box.h"
#include "screen/surfaces.h"
#include "screen/transcript.h"
#include "screen/translation.h"

namespace {

// More than a person types ahead; an input that never runs dry (a file, a
// stuck repeater) is not typed-ahead keys and must not hold the station.
constexpr int kFlushLimitKeys = 256;

}  // namespace

void installGameHandlers() {
    setCloseHandler(leaveAtOnce);
    setWaitGuard(guardUnboundedWait);
    setKeyWait(serveLineUntilKey);
    setStackOverflowHandler(reportStackOverflow);
}

void resetProgram() {
    resetGraphics();
    resetConsoleState();
    resetRandom();
    resetMessageLog();
    resetLinkState();
    resetGameState();
    resetLook();
    resetGamePhases();
    removeAllGameObservers();
    // Asks for the offered extension, not the agreed one: resetGameState has just cleared what the
    // other station showed, and agreement rests on that.
    if (LineExtension* extension = offeredExtension()) extension->reset();
    if (AfterGame* afterGame = offeredAfterGame()) afterGame->reset();
}

void quitGame(int status) {
    closegraph();
    clrscr();
    transcriptBoard("own", ownBoard.cells, sizeof ownBoard.cells);
    transcriptBoard("target", targetBoard.cells, sizeof targetBoard.cells);
    transcriptExit(status);
    endProcess(status);
}

void flushKeyboard() {
    for (int dropped = 0; dropped < kFlushLimitKeys && kbhit(); ++dropped) getch();
}

void waitForEnter() {
    while (getch() != kEnter) {
    }
}

// Expects the result to be recorded and the text to be on screen already. If atEnd returns, the
// program ends; a new game leaves instead as the NewGameStarts exception that runGame catches.
void awaitEndChoice(Ending ending, const char* shown, int textY) {
    if (AfterGame* afterGame = agreedAfterGame()) {
        afterGame->atEnd(ending, {shown, textY});
        quitGame(0);
    }
    tellEnding(ending);
    if (ending == Ending::Lost) {
        // Returns once a key is waiting and leaves it unread, so waitForEnter below still sees it.
        if (LineExtension* extension = agreedExtension()) extension->afterDefeat();
    }
    waitForEnter();
    quitGame(0);
}

void giveUp() {
    recordGame(Ending::GaveUp);
    const char* shown = tr("Desistiu de jogar...Prima tecla ENTER.");
    showStatusText(shown, 10, 300);
    AfterGame* afterGame = agreedAfterGame();
    if (afterGame == nullptr) tellEnding(Ending::GaveUp);
    // Sent before either wait, so the other station hears of it without depending on when this
    // player presses Enter.
    sendMessage(kGiveUpText);
    if (afterGame != nullptr) afterGame->atEnd(Ending::GaveUp, {shown, 300});
    if (afterGame == nullptr) waitForEnter();
    quitGame(0);
}

// Shows no text and waits for no key, since the player may already be gone or the input closed.
void leaveAtOnce() {
    recordGame(Ending::GaveUp);
    if (AfterGame* afterGame = agreedAfterGame()) {
        afterGame->leaveAtOnce();
    } else {
        sendMessage(kGiveUpText);
    }
    quitGame(0);
}

void endDefeated() {
    recordGame(Ending::Lost);
    const char* shown = tr("JOGO TERMINADO...prima ENTER");
    showStatusText(shown, 10, 350);
    awaitEndChoice(Ending::Lost, shown, 350);
}

// Skips the after-game even when both stations agreed on it, because that exchange needs the line.
void endForLostLink() {
    recordGame(Ending::LinkLost);
    showStatusText(tr("Liga\x87\x84o perdida com o outro computador...prima ENTER"), 10, 300);
    tellEnding(Ending::LinkLost);
    waitForEnter();
    quitGame(0);
}
