/*
 * Holds the one game object and resets it by assignment, so the header's references stay bound.
 */
#include "game/game_state.h"

GameState theGame;

void resetGameState() {
    theGame = GameState{};
}

void resetForNextGame() {
    const std::array<PeerWord, kReadyWordCount> peerWords = theGame.peerWords;
    theGame = GameState{};
    theGame.peerWords = peerWords;
}
