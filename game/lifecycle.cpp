#include "game/lifecycle.h"

#include "board/ship_walk.h"
#include "game/dispatcher.h"
#include "game/game_events.h"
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
    if (LineExtension* extension = offeredExtension()) extension->reset();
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

void giveUp() {
    showStatusText(tr("Desistiu de jogar...Prima tecla ENTER."), 10, 300);
    tellEnding(Ending::GaveUp);
    sendMessage(kGiveUpText);
    waitForEnter();
    quitGame(0);
}

void leaveAtOnce() {
    sendMessage(kGiveUpText);
    quitGame(0);
}

void endDefeated() {
    showStatusText(tr("JOGO TERMINADO...prima ENTER"), 10, 350);
    tellEnding(Ending::Lost);
    if (LineExtension* extension = agreedExtension()) extension->afterDefeat();
    waitForEnter();
    quitGame(0);
}

void endForLostLink() {
    showStatusText(tr("Liga\x87\x84o perdida com o outro computador...prima ENTER"), 10, 300);
    tellEnding(Ending::LinkLost);
    waitForEnter();
    quitGame(0);
}
