/*
 * Holds one plain pointer to the installed keeper, neither owned nor deleted here.
 */
#include "game/score_keeper.h"

namespace {

ScoreKeeper* keeper = nullptr;

}  // namespace

void installScoreKeeper(ScoreKeeper* newKeeper) {
    keeper = newKeeper;
}

ScoreKeeper* installedScoreKeeper() {
    return keeper;
}
