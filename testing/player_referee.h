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
    // Shots at a cell already fired at, or at water the sinkings made
    // certain, or twice in a turn, as the shooter knew when it chose them,
    // while some cell was still open.
    int shotsAtKnownCells = 0;
    int shotsOffTheBoard = 0;
    std::vector<player::Answer> answers;
};

class Referee {
  public:
    Referee(const player::Fleet& fleet, SizeTelling telling);
    // A cell fired at again gets the same answer and sinks nothing more.
    player::Answer answer(player::Cell cell);
    // Whether a shot there would tell the shooter nothing new.
    bool known(player::Cell cell) const;
    // How many cells a shot could still learn something at, besides those
    // already on their way.
    int openCells(const std::vector<player::Cell>& onTheirWay) const;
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
