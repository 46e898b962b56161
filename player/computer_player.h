#pragma once
// A computer at a station's keyboard. It follows what a person at the
// station sees (the status texts, the message-panel entries and the cells of
// its own target board as painted) and answers with the keys a person would
// type, so that the station under it, and the line, cannot tell it from a
// person. It never looks at the line or at the game's state.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "player/cells.h"
#include "player/shooter.h"

namespace player {

// The cells of the target board as the screen shows them, column by column
// (x * 10 + y), as painted colour numbers.
using TargetView = std::array<std::uint8_t, 100>;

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

// The text of a transcript's status line ("status X Y TEXT"), if it is one.
std::optional<std::string> statusTextOf(const std::string& event);

// Whether a status text (as the transcript writes it) waits for Enter alone:
// the end, give-up and lost-link texts.
bool asksForEnter(const std::string& statusText);
// Whether a status text waits for any key: the refused fleet and the walk's
// overflow.
bool asksForAnyKey(const std::string& statusText);

// Keys to type, after a wait.
struct KeyAction {
    std::string keys;
    int delayMs = 0;
};

class ComputerPlayer {
  public:
    // A stop requested through `stop` makes a shot being chosen come at
    // once, for a player about to be dropped.
    ComputerPlayer(Level level, std::uint64_t seed, Pace pace, std::stop_token stop = {});

    // One event the station showed, as its transcript line ("status X Y
    // TEXT", "log COLOUR TEXT"), with the target board as painted now.
    void observe(const std::string& event, const TargetView& target);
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

    void onStatus(const std::string& text, const TargetView& target);
    void onLog(int colour, const std::string& text);
    void placeSegment(int number);
    void shoot();
    void settlePendingShot(const TargetView& target);
    void tell(const Answer& answer);
    Cell nextTarget();
    void act(std::string keys, int delayMs);
    std::string steerTo(Cell& cursor, Cell to) const;

    Pace pace_;
    std::unique_ptr<Shooter> shooter_;
    std::vector<Cell> fleet_;  // in the order its segments go down
    std::array<bool, kCellCount> fired_{};
    int segmentsSunk_ = 0;
    Cell ownCursor_;
    Cell targetCursor_;
    std::optional<Cell> pendingShot_;  // fired; its answer not yet read
    std::optional<Cell> pendingHit_;   // a hit whose report has not come yet
    bool shotPrompted_ = false;        // a shooting prompt waits for a shot
    int refusals_ = 0;
    State state_ = State::Idle;
    std::optional<KeyAction> action_;
};

}  // namespace player
