#pragma once
// The state the phases of a game share: one object, owned by the game.
// The phases reach its parts by the names they have always had (ownBoard,
// shotIndex, ...); code above the game (the line extension, the platform,
// the computer player) reads what it needs and changes it only through
// the game's named calls (game/shots.h, game/line_extension.h).

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/fleet_check.h"
#include "board/geometry.h"
#include "link/catalogue.h"

inline constexpr int kShotsPerTurn = 3;

// Where the turn order stands, as far as shots from the other station go:
// it may shoot only while we receive, or while we wait to agree who starts.
enum class TurnPhase { NotReceiving, AgreeingOrder, Receiving };

// What the other station has shown of one word of READY (game/ready_words.h).
struct PeerWord {
    bool offers = false;   // one of its READYs (or a frame only such a station sends) offered it
    bool refuses = false;  // a READY of its arrived whole without the word
};

// The ships of one side known to be sunk. A board's cells keep the values
// the line deals in (a sunk segment is a hit like any other there); which
// of them belong to sunk ships is kept beside it, for the picture and the
// panel.
struct SunkShips {
    std::array<bool, kBoardSize * kBoardSize> cells{};  // cell (x, y) at x * 10 + y
    std::array<std::uint8_t, kLargestShip + 1> ofSize{};
    bool has(int x, int y) const { return onBoard(x, y) && cells[x * kBoardSize + y]; }
};

struct GameState {
    // Built before the main routine in this order, torn down in reverse.
    Board ownBoard{kOwnBoardX, kOwnBoardY};           // the player's fleet; shots land here
    Board targetBoard{kTargetBoardX, kTargetBoardY};  // what is known of the other waters
    Board peekBoard{kOwnBoardX, kOwnBoardY};          // the downloaded copy of the other board
    std::uint16_t myTurn = 0;                         // non-zero while our next half-turn shoots
    std::uint16_t shotIndex = 0;                      // shots made or answered in this half-turn
    std::uint8_t peekUsed = 0;                        // the board peek has been used in this run
    TurnPhase turnPhase = TurnPhase::NotReceiving;
    std::array<PeerWord, kReadyWordCount> peerWords{};  // by ReadyWord
    SunkShips ownSunk;     // the player's ships the other player has sunk
    SunkShips targetSunk;  // the other player's ships the player has sunk
    // The other fleet's segments as its station showed them once the game
    // had ended (game/after_game.h), drawn where no shot of ours found them;
    // the target board's cells stay as the game left them.
    std::array<bool, kBoardSize * kBoardSize> revealed{};  // cell (x, y) at x * 10 + y
    int shotsFired = 0;     // our shots whose answer came, in this game
    bool recorded = false;  // this game's result has gone to the score keeper
    // The board whose cursor shows as a frame while a key is awaited, or
    // none (the salvo look frames the cursor instead of painting its cell).
    const Board* framedCursorOn = nullptr;
};

extern GameState theGame;

inline Board& ownBoard = theGame.ownBoard;
inline Board& targetBoard = theGame.targetBoard;
inline Board& peekBoard = theGame.peekBoard;
inline std::uint16_t& myTurn = theGame.myTurn;
inline std::uint16_t& shotIndex = theGame.shotIndex;
inline std::uint8_t& peekUsed = theGame.peekUsed;
inline TurnPhase& turnPhase = theGame.turnPhase;

// Everything back to its state at program start (for tests).
void resetGameState();
// The state of one game back to its start for the next game on the same
// line: what the other station has shown of the READY words stays.
void resetForNextGame();
