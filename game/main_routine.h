#pragma once

// The main routine: the stations found, then games one after another on
// the same line until one ends the program.
[[noreturn]] void runGame();
// One game, from the placement to its end, which ends the program or
// throws NewGameStarts (game/after_game.h).
[[noreturn]] void playOneGame();
// Everything of the game that ended back to its start for game `game`, on
// the same line and with the same panel: new boards, the peek, the turn
// order agreed through READY again, and the line extensions' count of the
// game's frames from the start on both stations alike.
void startNextGame(unsigned game);
