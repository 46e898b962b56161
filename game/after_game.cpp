/*
 * Holds one after-game by plain pointer, without owning it, and gives it out as agreed only when
 * both words it needs are.
 */
#include "game/after_game.h"

#include "game/ready_words.h"

namespace {

AfterGame* installed = nullptr;

}  // namespace

void installAfterGame(AfterGame* afterGame) {
    installed = afterGame;
}

AfterGame* offeredAfterGame() {
    return installed;
}

AfterGame* agreedAfterGame() {
    if (installed == nullptr) return nullptr;
    const bool agreedBoth = agreed(installed->readyWord()) && agreed(ReadyWord::AskAgain);
    return agreedBoth ? installed : nullptr;
}
