#pragma once
// What the game tells those who follow it (the computer player, the mouse,
// the transcript) as typed events: what it asks the player for, where the
// steered cursor stands, and what became of the target board's cells. An
// observer never has to find the game's state again in its texts, which
// change with the player's language, or in its pixels. Each event carries
// only what a person at this station could know.

#include <cstdint>

// The boards a player steers a cursor over.
enum class BoardName : std::uint8_t { Own, Target };

// What the game waits for from the player.
enum class Prompt : std::uint8_t {
    PlaceSegment,  // Enter puts segment `number` (1 to 25) under the cursor
    AwaitPeer,     // the other player still places his fleet
    Aim,           // Enter fires shot `number` (0 to 2) of the half-turn
    Receive,       // the other player fires his shot `number` (0 to 2)
    FleetRefused,  // any key: the last segment comes off
    Overflow,      // any key: the run ends (the ship walk's stack ran out)
    EnterToLeave,  // Enter ends the program; `ending` says why
    ChatLine,      // a chat line is being typed; Enter sends it
};

// Why a game ends at a text that waits for Enter.
enum class Ending : std::uint8_t { None, Won, Lost, GaveUp, PeerGaveUp, LinkLost };

// What a cell of the target board became.
enum class CellNews : std::uint8_t {
    Water,      // a shot there fell in water (now or before)
    Hit,        // a shot there hit a ship segment (now or before)
    SunkWater,  // water beside a ship that sank
};

// What the other station reported of the ship a hit belongs to.
enum class ShipNews : std::uint8_t { Floats, Sunk };

enum class GameEventKind : std::uint8_t {
    // The cursor shows on `board` at (x, y) and the game waits for a key.
    CursorShown,
    // The key came: no cursor is steered until the next CursorShown.
    CursorHidden,
    // The game asks the player for `prompt` (with `number` or `ending`).
    Asked,
    // Cell (x, y) of the target board became `cell`.
    TargetCell,
    // The ship hit at (x, y) of the target board `ship`; `shipSize`
    // segments (0 when the report did not say).
    ShipReported,
    // The other player's shot fell at (x, y) of the own board (off the
    // board when the line damaged it): in water, or as a hit, which left
    // the ship of `shipSize` segments `ship` (a shipSize of 0: the segment
    // had been hit before).
    ShotLanded,
    // After the game: the other fleet's segment at (x, y) of the target
    // board, which no shot found, shown as the other station revealed it.
    FleetRevealed,
    // The end that follows offers a new game (N) besides leaving (Enter);
    // told just before the end's Asked.
    NewGameOffered,
    // The other player wants a new game, or has left: either ends his
    // choice at the end.
    PeerWantsNewGame,
    PeerLeft,
    // Game `number` (from 2) begins on the same line: new boards, the
    // placement next.
    NewGameBegins,
};

struct GameEvent {
    GameEventKind kind = GameEventKind::CursorHidden;
    BoardName board = BoardName::Own;
    int x = 0;
    int y = 0;
    Prompt prompt = Prompt::AwaitPeer;
    int number = 0;
    Ending ending = Ending::None;
    CellNews cell = CellNews::Water;
    ShipNews ship = ShipNews::Floats;
    int shipSize = 0;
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

// Tells every observer, and writes the event's transcript line.
void publishGameEvent(const GameEvent& event);

// The events the game publishes, by what happened.
void tellCursorShown(BoardName board, int x, int y);
void tellCursorHidden(BoardName board, int x, int y);
void tellAsked(Prompt prompt, int number = 0);
void tellEnding(Ending ending);
void tellTargetCell(int x, int y, CellNews cell);
void tellShipReported(int x, int y, ShipNews ship, int shipSize);
void tellShotLanded(int x, int y, CellNews cell, ShipNews ship, int shipSize);
void tellFleetRevealed(int x, int y);
void tellNewGameOffered();
void tellPeerWantsNewGame();
void tellPeerLeft();
void tellNewGameBegins(int number);

// The event as its transcript line, without the line end: "event asked aim
// 1", "event target 3 1 water", "event ship 3 1 sunk 4", "event cursor
// target 3 1", "event cursor none", "event landed 3 1 hit floats 4",
// "event landed 3 1 water", "event revealed 3 1", "event new-game offered",
// "event new-game wanted", "event peer left", "event new-game begins 2".
// Returns the length written.
int formatGameEvent(const GameEvent& event, char* text, int size);
