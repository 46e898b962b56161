#pragma once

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
// Waits for Enter, dropping every other key; the line is not read.
void waitForEnter();
// The main routine: one game from start to end.
[[noreturn]] void runGame();
