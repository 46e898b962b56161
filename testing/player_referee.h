#pragma once
// The other station, for the computer player's shooters: answers each shot
// at a fleet as the game does, and keeps count.
#include <vector>

#include "board/board.h"
#include "player/fleet.h"
#include "player/shooter.h"

enum class SizeTelling { Told, NotTold };

struct PlayOptions {
    int shotLimit = 100;
    int shotsPerTurn = 1;  // shots asked for before their answers come
    SizeTelling telling = SizeTelling::Told;
};

struct PlayedGame {
    int shots = 0;
    bool allSunk = false;
    // Shots at a cell already fired at, or at water the sinkings made certain.
    int shotsAtKnownCells = 0;
    int shotsOffTheBoard = 0;
    std::vector<player::Answer> answers;
};

class Referee {
  public:
    Referee(const player::Fleet& fleet, SizeTelling telling);
    player::Answer answer(player::Cell cell);
    // Whether a shot there would tell the shooter nothing new.
    bool known(player::Cell cell) const;
    bool allSunk() const { return shipsLeft_ == 0; }

  private:
    player::Fleet fleet_;
    SizeTelling telling_;
    player::CellMask shot_;
    player::CellMask certainWater_;
    int shipsLeft_ = player::kShipCount;
};

PlayedGame playGame(player::Shooter& shooter, const player::Fleet& fleet,
                    const PlayOptions& options = {});

// The fleet as the game's own board holds it, for the game's fleet check.
Board boardOf(const player::Fleet& fleet);
