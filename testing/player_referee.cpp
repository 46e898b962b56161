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

Answer Referee::answer(Cell cell) {
    const int index = player::cellIndex(cell);
    shot_.add(index);
    for (const player::Ship& ship : fleet_.ships) {
        if (!ship.cells.has(index)) continue;
        Answer answer{cell, Result::Hit, std::nullopt};
        if (telling_ == SizeTelling::Told) answer.shipSegments = ship.size;
        if (ship.cells.within(shot_)) {
            answer.result = Result::Sunk;
            answer.shipSegments = ship.size;
            certainWater_ |= player::sideNeighbours(ship.cells);
            --shipsLeft_;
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
        std::vector<Cell> turn;
        for (int shot = 0; shot < options.shotsPerTurn; ++shot) turn.push_back(shooter.nextShot());
        for (const Cell cell : turn) {
            if (referee.allSunk()) break;
            ++game.shots;
            if (!player::insideBoard(cell.x, cell.y)) {
                ++game.shotsOffTheBoard;
                continue;
            }
            if (referee.known(cell)) ++game.shotsAtKnownCells;
            const Answer answer = referee.answer(cell);
            game.answers.push_back(answer);
            shooter.tell(answer);
        }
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
