/*
 * Keeps the chosen look, which starts and resets as Salvo.
 */
#include "game/look.h"

namespace {

Look chosenLook = Look::Salvo;

}  // namespace

void setLook(Look look) {
    chosenLook = look;
}

Look currentLook() {
    return chosenLook;
}

void resetLook() {
    chosenLook = Look::Salvo;
}
