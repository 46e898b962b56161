#pragma once
// What two salvo stations may do once a game has ended: show each other
// their fleets, and start a new game on the same line when both players
// want one. The game calls it through this hook; the platform installs it
// (after_game/) where the station offers it. Between two stations that do
// not both offer it, every end is as the game has always had it: a text,
// Enter, and the program ends.

#include <optional>

#include "game/dispatcher.h"
#include "game/game_events.h"
#include "link/catalogue.h"

// The text of an ending as it shows, at (10, textY).
struct EndText {
    const char* shown;
    int textY;
};

// Thrown once both players want a new game, from deep inside the wait at
// an end; the main routine catches it and starts game `game` over the same
// line.
struct NewGameStarts {
    unsigned game;
};

class AfterGame {
  public:
    virtual ~AfterGame() = default;
    // The word our READY carries to offer it.
    virtual ReadyWord readyWord() const = 0;
    // A received message in rxBuffer that is the after-game's own, acted
    // on before the keyword search while a game is played (a repeat from
    // the end of the game before); nothing when it is not.
    virtual std::optional<PollResult> actOn(const char* received) = 0;
    // The game has ended with `ending` and its text shows: the fleets are
    // shown to each other and the player chooses. Returns once the player
    // has left (the other station told); throws NewGameStarts once both
    // players want a new game. Tells the ending to observers itself.
    virtual void atEnd(Ending ending, const EndText& text) = 0;
    // The player leaves without a word (the window closed, the input
    // ended): the other station hears it, whether the game had ended or not.
    virtual void leaveAtOnce() = 0;
    // The next game begins: the state of the game that ended is dropped,
    // the count of games goes on.
    virtual void beginNextGame() = 0;
    // Back to the state at program start.
    virtual void reset() = 0;
};

// Installs what the station offers (none: nullptr); our READY carries its
// word while it is installed.
void installAfterGame(AfterGame* afterGame);
AfterGame* offeredAfterGame();
// The installed after-game once the other station offers it too, and
// asking again, whose way of taking frames it shares, is agreed.
AfterGame* agreedAfterGame();
