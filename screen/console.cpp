#include "screen/console.h"

#include <cstdlib>

#include "screen/graphics.h"
#include "screen/surfaces.h"
#include "screen/transcript.h"

namespace {

CloseHandler closeHandler = nullptr;
KeyWait keyWait = nullptr;
bool closing = false;

// The tone now sounding and how long the delays made under it add up to,
// for the transcript line written when it stops.
int sounding = 0;
long soundingMs = 0;

void endTone() {
    if (sounding != 0) transcriptTone(sounding, soundingMs);
    sounding = 0;
    soundingMs = 0;
}

[[noreturn]] void closeRun() {
    closing = true;
    if (closeHandler) closeHandler();
    endProcess(0);
}

}  // namespace

Surfaces& surfaces() {
    static Surfaces installed;
    return installed;
}

void endProcess(int status) {
    surfaces().host->exitProcess(status);
    std::abort();  // a host's exit never comes back
}

void resetConsoleState() {
    closeHandler = nullptr;
    keyWait = nullptr;
    closing = false;
    sounding = 0;
    soundingMs = 0;
}

void setCloseHandler(CloseHandler handler) {
    closeHandler = handler;
}

void setKeyWait(KeyWait wait) {
    keyWait = wait;
}

void awaitKey() {
    if (keyWait) keyWait();
}

void serviceCloseRequest() {
    if (closing) return;
    if (surfaces().host && surfaces().host->closeRequested()) closeRun();
}

int kbhit() {
    serviceCloseRequest();
    return surfaces().keyboard->keyWaiting() ? 1 : 0;
}

int getch() {
    serviceCloseRequest();
    if (!surfaces().keyboard->keyWaiting()) presentScreen();
    int key = surfaces().keyboard->readKey();
    if (key < 0) {
        // No key will ever come (input ended, window closed): the player has
        // left, so the run ends as closing the window does.
        if (!closing) closeRun();
        return 13;
    }
    return key & 0xFF;
}

void sound(int toneHz) {
    endTone();
    sounding = toneHz;
    surfaces().speaker->tone(toneHz);
}

void nosound() {
    endTone();
    surfaces().speaker->silence();
}

void delay(int delayMs) {
    serviceCloseRequest();
    presentScreen();
    if (sounding != 0) soundingMs += delayMs;
    surfaces().clock->sleepMs(delayMs);
    serviceCloseRequest();
}

void clrscr() {
    surfaces().host->clearTextScreen();
}

void consolePuts(const char* text) {
    surfaces().host->writeStdoutLine(text);
}
