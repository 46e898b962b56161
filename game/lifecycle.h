#pragma once

#include "game/game_events.h"

// The one way the program ends.
[[noreturn]] void quitGame(int status);
// Drops typed-ahead keys.
void flushKeyboard();
// The local player abandons the game.
[[noreturn]] void giveUp();
// The player left without a word (window closed, termination signal, the
// keyboard input ended): the other station hears that he gave up.
[[noreturn]] void leaveAtOnce();
// The cable to the other station is gone: says so, waits for Enter, ends.
[[noreturn]] void endForLostLink();
// Our fleet is gone and the other station told: says so, waits for Enter,
// ends.
[[noreturn]] void endDefeated();
// What every end does once its text shows (`shown`, at (10, textY)) and
// the game is recorded: between two stations that agree on the after-game,
// the fleets shown and the player's choice of a new game (game/after_game.h);
// otherwise Enter, as the game has always had it. Then the program ends.
[[noreturn]] void awaitEndChoice(Ending ending, const char* shown, int textY);
// Puts the game's ways out and its service of the line into the waits of
// the layers below: closing, unbounded waits, key waits, the ship walk.
void installGameHandlers();
// Every module's state back to program start, for a run in a test.
void resetProgram();
// Waits for Enter, dropping every other key; the line is not read.
void waitForEnter();
