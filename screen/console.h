#pragma once
// Keyboard, speaker and timing services, with the names and the behaviour
// of the PC console library the game was written against.

// Non-zero when a key byte is waiting; consumes nothing.
int kbhit();
// The next key byte without echo, waiting for one.
int getch();
// The speaker sounds toneHz until the next sound() or nosound().
void sound(int toneHz);
void nosound();
// Returns after delayMs milliseconds.
void delay(int delayMs);
// Blank text screen.
void clrscr();
// A line on the standard output.
void consolePuts(const char* text);

// What the run does when the window is closed, a termination signal comes
// or the keyboard input ends: the game installs its own way out here.
using CloseHandler = void (*)();
void setCloseHandler(CloseHandler handler);
// Runs the close handler if a close has been asked for. Every wait calls it.
void serviceCloseRequest();

// What a wait for a key does meanwhile: the game serves the line there.
using KeyWait = void (*)();
void setKeyWait(KeyWait wait);
// Returns once a key is waiting, doing the installed wait meanwhile (none:
// at once, and the next getch waits).
void awaitKey();

// Console state back to program start (for tests).
void resetConsoleState();
