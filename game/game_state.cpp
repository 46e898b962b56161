#include "game/game_state.h"

GameState theGame;

void resetGameState() {
    theGame = GameState{};
}
