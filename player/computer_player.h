#pragma once
// A computer at a station's keyboard. It follows what the game tells a
// person at the station (what it asks for, what became of the target
// board's cells, the reports of the ships hit) through the game's events,
// whatever language the screen speaks, and answers with the keys a person
// would type, so that the station under it, and the line, cannot tell it
// from a person. It never looks at the line or at the game's state.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "game/game_events.h"
#include "player/cells.h"
#include "player/shooter.h"

namespace player {

// How long the player waits before each thing it does, so that a person
// watching sees it happen.
struct Pace {
    int shotMs = 0;
    int segmentMs = 0;
    int endTextMs = 0;
};
// Shots and the Enter after an end text at the pace, placed segments at a
// quarter of it.
Pace paceFrom(int paceMs);

// Keys to type, after a wait. No keys: what was still to be typed is
// dropped, and nothing typed.
struct KeyAction {
    std::string keys;
    int delayMs = 0;
};

class ComputerPlayer {
  public:
    // A stop requested through `stop` makes a shot being chosen come at
    // once, for a player about to be dropped.
    ComputerPlayer(Level level, std::uint64_t seed, Pace pace, std::stop_token stop = {});

    // One event the station told, in the order it happened.
    void observe(const GameEvent& event);
    // The keys to type next, if anything is to be typed now; each action is
    // handed out once.
    std::optional<KeyAction> takeAction();
    // Whether a shot waits for the report of the last hit, which the other
    // station may never send (a damaged line).
    bool awaitingReport() const { return state_ == State::AwaitingReport; }
    // The report did not come: fire on without the ship's size.
    void reportOverdue();

  private:
    enum class State { Idle, AwaitingReport };

    void onAsked(const GameEvent& event);
    // A new game on the same line: everything of the last one forgotten, a
    // fleet of its own drawn.
    void beginGame(int number);
    void onTargetCell(const GameEvent& event);
    void onShipReported(const GameEvent& event);
    void placeSegment(int number);
    void shoot();
    void forgetUnansweredShot();
    void tell(const Answer& answer);
    Cell nextTarget();
    void act(std::string keys, int delayMs);
    std::string steerTo(Cell& cursor, Cell to) const;

    Level level_;
    std::uint64_t seed_;
    std::stop_token stop_;
    Pace pace_;
    std::unique_ptr<Shooter> shooter_;
    std::vector<Cell> fleet_;               // in the order its segments go down
    std::array<bool, kCellCount> fired_{};  // fired at, or marked as water by the station
    int segmentsSunk_ = 0;
    Cell ownCursor_;
    Cell targetCursor_;
    std::optional<Cell> pendingShot_;  // fired; its answer not yet read
    std::optional<Cell> pendingHit_;   // a hit whose report has not come yet
    bool shotPrompted_ = false;        // a shooting prompt waits for a shot
    int refusals_ = 0;
    // At an end: a new game was offered, and the other player has not
    // chosen yet; he has asked for one.
    bool newGameOffered_ = false;
    bool choiceAwaited_ = false;
    bool wishSeen_ = false;
    bool peerLeft_ = false;
    State state_ = State::Idle;
    std::optional<KeyAction> action_;
};

}  // namespace player
