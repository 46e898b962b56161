#pragma once
// What the game tells those who follow it (the mouse, and whatever else
// watches a station) as typed events: an observer never has to find the
// game's state again in its texts or its pixels.

#include <cstdint>

// The boards a player steers a cursor over.
enum class BoardName : std::uint8_t { Own, Target };

enum class GameEventKind : std::uint8_t {
    // The cursor shows on `board` at (x, y) and the game waits for a key.
    CursorShown,
    // The key came: no cursor is being steered until the next CursorShown.
    CursorHidden,
};

struct GameEvent {
    GameEventKind kind = GameEventKind::CursorHidden;
    BoardName board = BoardName::Own;
    int x = 0;
    int y = 0;
};

class GameObserver {
  public:
    virtual ~GameObserver() = default;
    // Called on the game's thread, in the order the events happen.
    virtual void onGameEvent(const GameEvent& event) = 0;
};

// Observers are told in the order they were added; each stays until it is
// removed (or all are, at a program reset).
void addGameObserver(GameObserver* observer);
void removeGameObserver(GameObserver* observer);
void removeAllGameObservers();

void publishGameEvent(const GameEvent& event);
