#pragma once
// How the screen looks. The salvo look adds what the player needs to read
// the game at a glance: sunk ships shown as sunk, a cursor that lets the
// cell under it show, titles over the boards, a word in the panel after
// every shot, and no shot spent on a cell whose content is known. The
// design look draws the game's first pictures as they were, pixel for
// pixel, for those who want them and for the tests that hold them.

enum class Look { Salvo, Design };

void setLook(Look look);
Look currentLook();
inline bool salvoLook() {
    return currentLook() == Look::Salvo;
}

// Back to the salvo look, as at program start (for tests).
void resetLook();
