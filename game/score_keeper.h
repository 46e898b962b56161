#pragma once
// Where the result of a finished game goes. The game tells the keeper that
// the platform installs at start (a person's station keeps a record of its
// games; a station played by the computer, a test or SALVO_SCORES=off
// installs none) and shows in its panel the lines the keeper gives back.

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_events.h"

// Who played the other station, as its READY words said: a person (also
// any station that says nothing of it), or the computer at a level.
enum class OpponentKind : std::uint8_t { Person, Computer };

struct Opponent {
    OpponentKind kind = OpponentKind::Person;
    int level = 0;  // 1 to 3 for OpponentKind::Computer, 0 for a person
};

struct GameResult {
    Opponent opponent;
    Ending ending = Ending::None;  // Won, Lost, GaveUp, PeerGaveUp or LinkLost
    int shotsFired = 0;            // the shots this station fired in the game
};

class ScoreKeeper {
  public:
    virtual ~ScoreKeeper() = default;
    // Records one finished game. Returns the panel lines to show, in code
    // page 860 and the player's language: any notice of a fault with the
    // record (a damaged file kept aside, a folder that cannot be written),
    // then the record against this opponent in one line.
    virtual std::vector<std::string> record(const GameResult& result) = 0;
};

// The keeper the game tells (none: nullptr, nothing is recorded).
void installScoreKeeper(ScoreKeeper* keeper);
ScoreKeeper* installedScoreKeeper();
