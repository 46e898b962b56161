#include "game/game_state.h"

// Built before the main routine in this order, torn down in reverse.
Board ownBoard(kOwnBoardX, kOwnBoardY);
Board targetBoard(kTargetBoardX, kTargetBoardY);
Board peekBoard(kOwnBoardX, kOwnBoardY);

std::uint16_t myTurn = 0;
std::uint16_t shotIndex = 0;
std::uint8_t peekUsed = 0;
TurnPhase turnPhase = TurnPhase::NotReceiving;

void resetGameState() {
    ownBoard = Board(kOwnBoardX, kOwnBoardY);
    targetBoard = Board(kTargetBoardX, kTargetBoardY);
    peekBoard = Board(kOwnBoardX, kOwnBoardY);
    myTurn = 0;
    shotIndex = 0;
    peekUsed = 0;
    turnPhase = TurnPhase::NotReceiving;
}
