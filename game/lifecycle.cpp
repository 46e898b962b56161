#include "game/lifecycle.h"

#include "game/game_state.h"
#include "link/framing.h"
#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/status_box.h"
#include "screen/surfaces.h"
#include "screen/transcript.h"

namespace {

constexpr int kEnter = 13;

}  // namespace

void quitGame(int status) {
    closegraph();
    clrscr();
    transcriptExit(status);
    endProcess(status);
}

void flushKeyboard() {
    while (kbhit()) getch();
}

void waitForEnter() {
    while (getch() != kEnter) {
    }
}

void giveUp() {
    showStatusText("Desistiu de jogar...Prima tecla ENTER.", 10, 300);
    sendMessage("ESC");
    waitForEnter();
    quitGame(0);
}

void leaveAtOnce() {
    sendMessage("ESC");
    quitGame(0);
}

void endForLostLink() {
    showStatusText("Liga\x87\x84o perdida com o outro computador...prima ENTER", 10, 300);
    waitForEnter();
    quitGame(0);
}
