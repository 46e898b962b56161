/*
 * Plays games back to back on one line. The stations are synchronised once, then each game runs
 * from placement through the READY exchange and the turns to its end. A new game arrives as a
 * NewGameStarts exception that unwinds the finished one, after which the loop resets the state and
 * plays again.
 */
#include "game/main_routine.h"

#include <cstdio>

#include "game/after_game.h"
#include "game/board_view.h"
#include "game/game_events.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/line_extension.h"
#include "game/placement.h"
#include "game/ready_wait.h"
#include "game/shot_news.h"
#include "game/synchronise.h"
#include "game/turns.h"
#include "link/framing.h"
#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/message_panel.h"
#include "screen/status_box.h"
#include "screen/translation.h"

namespace {

void showGameScreen() {
    cleardevice();
    showBoard(ownBoard);
    showBoard(targetBoard);
    drawBoardTitles();
    followShotsInPanel();
    char begin[kLogTextBytes];
    std::snprintf(begin, sizeof begin, "%s", tr("LET THE GAME BEGIN"));
    logMessage("<CPU>", begin, 3);
    drawMessagePanel();
}

}  // namespace

void playOneGame() {
    showGameScreen();
    placeFleet();
    exchangeReady();
    showStatusText("", 10, 300);
    playTurns();
    // A plain return from playTurns is taken to mean that our fleet is gone.
    endDefeated();
}

void startNextGame(unsigned game) {
    resetForNextGame();
    resetGamePhases();
    if (LineExtension* extension = offeredExtension()) extension->reset();
    if (AfterGame* afterGame = offeredAfterGame()) afterGame->beginNextGame();
    flushKeyboard();
    // Must follow resetForNextGame, which rebuilds the state with myTurn at 0. The flush above
    // keeps keys left from the last end out of the new placement.
    myTurn = 1;
    tellNewGameBegins(static_cast<int>(game));
}

void runGame() {
    installGameHandlers();
    nosound();
    clearMessageLog();
    flushKeyboard();
    myTurn = 1;
    int driver = VGA;
    int mode = VGAHI;
    initgraph(&driver, &mode, "");
    showStatusText(tr("A SINCRONIZAR OS COMPUTADORES...AGUARDE QUE O OUTRO JOGADOR EXECUTE..."), 10,
                   200);
    synchroniseStations();
    for (;;) {
        try {
            playOneGame();
        } catch (const NewGameStarts& next) {
            startNextGame(next.game);
        }
    }
}
