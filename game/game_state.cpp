#include "game/game_state.h"

// Built before the main routine in this order, torn down in reverse.
Board ownBoard(40, 20);
Board targetBoard(350, 20);
Board peekBoard(40, 20);

std::uint16_t myTurn = 0;
std::uint16_t shotIndex = 0;
std::uint8_t peekUsed = 0;
TurnPhase turnPhase = TurnPhase::NotReceiving;

void resetGameState() {
    ownBoard = Board(40, 20);
    targetBoard = Board(350, 20);
    peekBoard = Board(40, 20);
    myTurn = 0;
    shotIndex = 0;
    peekUsed = 0;
    turnPhase = TurnPhase::NotReceiving;
}
