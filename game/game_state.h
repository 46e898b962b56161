#pragma once
// The state the phases of a game share.

#include <cstdint>

#include "board/board.h"

extern Board ownBoard;     // the player's fleet; shots received land here
extern Board targetBoard;  // what is known of the opponent's waters
extern Board peekBoard;    // the downloaded copy of the opponent's board

extern std::uint16_t myTurn;     // non-zero while our next half-turn shoots
extern std::uint16_t shotIndex;  // shots made or answered in this half-turn
extern std::uint8_t peekUsed;    // the board peek has been used in this run

inline constexpr int kShotsPerTurn = 3;

// Where the turn order stands, as far as shots from the other station go:
// it may shoot only while we receive, or while we wait to agree who starts.
enum class TurnPhase { NotReceiving, AgreeingOrder, Receiving };
extern TurnPhase turnPhase;

// Everything back to its state at program start (for tests).
void resetGameState();
