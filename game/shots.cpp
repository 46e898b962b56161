#include "game/shots.h"

#include "board/board.h"
#include "game/board_view.h"
#include "game/game_events.h"
#include "game/game_state.h"
#include "game/look.h"
#include "game/ready_words.h"
#include "game/turn_order.h"

namespace {

// A station that keeps to the turn order shoots only while we receive, or
// while we agree who starts and it may have started, three times a
// half-turn. Any other shot (a hostile station, or a frame repeated by a
// damaged line) would splash a fleet being placed or sink one at will.
bool shotAllowed() {
    if (receivingHalfTurnOver()) return false;
    switch (turnPhase) {
        case TurnPhase::Receiving:
            return true;
        case TurnPhase::AgreeingOrder:
            return decideOrder() != Order::Shoot;
        case TurnPhase::NotReceiving:
            break;
    }
    return false;
}

void noteShotWhileAgreeing() {
    // A shot while we still wait to agree who starts: the other station
    // has decided that it does.
    if (turnOrder.sent && decideOrder() == Order::Undecided) turnOrder.peerShooting = true;
}

}  // namespace

bool receivingHalfTurnOver() {
    if (shotIndex >= kShotsPerTurn) return true;
    return agreed(ReadyWord::LastShotEnds) && !ownBoard.contains(CELL_SHIP);
}

std::optional<LandedShot> landShot(int x, int y) {
    if (!shotAllowed()) return std::nullopt;
    noteShotWhileAgreeing();
    if (!onBoard(x, y)) {
        // A shot damaged on the line fell nowhere: the shooter learns
        // nothing of its cell, but both stations still count the shot.
        ++shotIndex;
        tellShotLanded(x, y, CellNews::Water, ShipNews::Floats, 0);
        return LandedShot{CELL_WATER, ShotReport::None, 0};
    }
    const std::uint8_t answer = ownBoard.takeShot(x, y);
    LandedShot landed{answer, ShotReport::None, 0};
    if (answer == CELL_SHIP) {
        const bool floats = ownBoard.walkShip(x, y, WalkMode::IntactSegments) != 0;
        landed.report = floats ? ShotReport::Hit : ShotReport::Sunk;
        landed.shipSize = ownBoard.walkShip(x, y, WalkMode::Size);
        if (!floats && salvoLook()) noteShipSunk(ownBoard, x, y);
    }
    showBoard(ownBoard);
    ++shotIndex;
    const bool hit = answer == CELL_SHIP || answer == CELL_HIT;
    tellShotLanded(x, y, hit ? CellNews::Hit : CellNews::Water,
                   landed.report == ShotReport::Sunk ? ShipNews::Sunk : ShipNews::Floats,
                   landed.shipSize);
    return landed;
}

bool shotWouldTellNothing(int x, int y) {
    // Once no cell is left untried every shot tells nothing, and a refusal
    // would leave the half-turn no way to end.
    return salvoLook() && targetBoard.contains(CELL_WATER) &&
           (targetBoard.get(x, y) != CELL_WATER || theGame.targetSunk.has(x, y));
}

void storeShotAnswer(int x, int y, std::uint8_t answer) {
    // The other station has counted the shot whatever reached us, so it
    // counts here too; only what it can mean is painted.
    if (isShotAnswer(answer)) targetBoard.set(x, y, answer);
    ++shotIndex;
    ++theGame.shotsFired;
    showBoard(targetBoard);
    if (!isShotAnswer(answer)) return;
    const bool hit = answer == CELL_SHIP || answer == CELL_HIT;
    tellTargetCell(x, y, hit ? CellNews::Hit : CellNews::Water);
}
