/*
 * Plays a shooter against a known fleet and counts how well it does. playGame asks for a turn's
 * shots first and has the Referee answer them afterwards, so a shooter with several shots a turn
 * chooses them without hearing the earlier ones. The Referee keeps the cells shot at and the water
 * that sinkings prove.
 */
#include "testing/player_referee.h"

using player::Answer;
using player::Cell;
using player::CellMask;
using player::Result;

Referee::Referee(const player::Fleet& fleet, SizeTelling telling)
    : fleet_(fleet), telling_(telling) {}

bool Referee::known(Cell cell) const {
    const int index = player::cellIndex(cell);
    return shot_.has(index) || certainWater_.has(index);
}

int Referee::openCells(const std::vector<Cell>& onTheirWay) const {
    CellMask known = shot_ | certainWater_;
    for (const Cell cell : onTheirWay) known.add(player::cellIndex(cell));
    return player::kCellCount - known.count();
}

Answer Referee::answer(Cell cell) {
    const int index = player::cellIndex(cell);
    const bool again = shot_.has(index);
    shot_.add(index);
    for (const player::Ship& ship : fleet_.ships) {
        if (!ship.cells.has(index)) continue;
        Answer answer{cell, Result::Hit, std::nullopt};
        if (telling_ == SizeTelling::Told) answer.shipSegments = ship.size;
        if (ship.cells.within(shot_)) {
            answer.result = Result::Sunk;
            answer.shipSegments = ship.size;
            certainWater_ |= player::sideNeighbours(ship.cells);
            // With the ship wholly within shot_, a first shot at this cell is the one that
            // completed it; a repeat reports Sunk again but must not lower the count twice.
            if (!again) --shipsLeft_;
        }
        return answer;
    }
    return {cell, Result::Miss, std::nullopt};
}

PlayedGame playGame(player::Shooter& shooter, const player::Fleet& fleet,
                    const PlayOptions& options) {
    Referee referee(fleet, options.telling);
    PlayedGame game;
    while (!referee.allSunk() && game.shots < options.shotLimit) {
        // What a shot could know is what was answered before it was chosen,
        // and the shots of its own turn.
        std::vector<Cell> turn;
        for (int shot = 0; shot < options.shotsPerTurn; ++shot) {
            const Cell cell = shooter.nextShot();
            if (!player::insideBoard(cell.x, cell.y)) {
                ++game.shotsOffTheBoard;
                continue;
            }
            bool again = false;
            for (const Cell earlier : turn) again = again || earlier == cell;
            // Once no cell is open, a repeat cannot be avoided and is not held against the
            // shooter.
            if ((again || referee.known(cell)) && referee.openCells(turn) > 0) {
                ++game.shotsAtKnownCells;
            }
            turn.push_back(cell);
        }
        for (const Cell cell : turn) {
            // Shots left over after the last sinking are neither counted nor answered.
            if (referee.allSunk()) break;
            ++game.shots;
            const Answer answer = referee.answer(cell);
            game.answers.push_back(answer);
            shooter.tell(answer);
        }
        // A turn wholly off the board leaves game.shots as it was, so without this the loop would
        // go on for ever with such a shooter.
        if (turn.empty()) break;  // nothing on the board to answer
    }
    game.allSunk = referee.allSunk();
    return game;
}

Board boardOf(const player::Fleet& fleet) {
    Board board(20, 20);
    const CellMask occupied = fleet.occupied();
    for (int index = 0; index < player::kCellCount; ++index) {
        const Cell cell = player::cellAt(index);
        board.set(cell.x, cell.y, occupied.has(index) ? CELL_SHIP : CELL_WATER);
    }
    return board;
}
