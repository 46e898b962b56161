/*
 * Turns game events into lines of the message panel through one observer that lives as long as the
 * program. Each event is dropped unless the salvo look is on at that moment. The other lines are
 * built in a local buffer and handed to say(), which logs them and redraws the panel. A sinking
 * adds a second line, counted from the sunk ships held in theGame.
 */
#include "game/shot_news.h"

#include <cstdio>

#include "board/fleet_check.h"
#include "game/game_events.h"
#include "game/game_state.h"
#include "game/look.h"
#include "screen/message_panel.h"
#include "screen/translation.h"

namespace {

constexpr const char* kPrefix = "<CPU>";

void say(char* text) {
    logMessage(kPrefix, text, kShotNewsColour);
    drawMessagePanel();
}

void sayOurShot(const GameEvent& event) {
    char cell[kCellLabelBytes];
    cellLabel(event.x, event.y, cell);
    char text[kLogTextBytes];
    if (event.cell == CellNews::Hit) {
        std::snprintf(text, sizeof text, tr("Tiro em %s: acertou num barco!"), cell);
    } else {
        std::snprintf(text, sizeof text, tr("Tiro em %s: \xA0gua."), cell);
    }
    say(text);
}

void sayTheirShot(const GameEvent& event) {
    char text[kLogTextBytes];
    // Tested before a label is made, since coordinates off the board have no row letter or column
    // digit.
    if (!onBoard(event.x, event.y)) {
        std::snprintf(text, sizeof text, "%s", tr("O tiro do inimigo caiu fora do mar."));
        say(text);
        return;
    }
    char cell[kCellLabelBytes];
    cellLabel(event.x, event.y, cell);
    if (event.cell != CellNews::Hit) {
        // landShot gives a size only when the shot found an intact segment. A hit with size 0 is
        // therefore a segment struck before, and needs its own line ahead of those that print the
        // size.
        std::snprintf(text, sizeof text, tr("O inimigo atirou em %s: \xA0gua."), cell);
    } else if (event.shipSize == 0) {
        std::snprintf(text, sizeof text, tr("O inimigo atirou em %s: um cano j\xA0 atingido."),
                      cell);
    } else if (event.ship == ShipNews::Sunk) {
        std::snprintf(text, sizeof text, tr("O inimigo afundou em %s o seu barco de %d canos."),
                      cell, event.shipSize);
    } else {
        std::snprintf(text, sizeof text, tr("O inimigo acertou em %s num barco de %d canos."), cell,
                      event.shipSize);
    }
    say(text);
}

enum class Side { Enemy, Ours };

// The ships still afloat on one side, of each size, largest first.
void sayAfloat(Side side, const SunkShips& sunk) {
    // One element more than the largest size, so that a size is its own index; element 0 stays
    // unused.
    int afloat[kLargestShip + 1] = {};
    for (int size = 1; size <= kLargestShip; ++size) {
        const int sunkOfSize = sunk.ofSize[static_cast<std::size_t>(size)];
        // Stops at 0 if more sinkings are noted than the fleet has ships of that size.
        afloat[size] = sunkOfSize < kShipsOfSize[size] ? kShipsOfSize[size] - sunkOfSize : 0;
    }
    char text[kLogTextBytes];
    if (side == Side::Enemy) {
        std::snprintf(text, sizeof text,
                      tr("Inimigo: %d de 5 canos, %d de 4, %d de 3, %d de 2, %d de 1"), afloat[5],
                      afloat[4], afloat[3], afloat[2], afloat[1]);
    } else {
        std::snprintf(text, sizeof text,
                      tr("Sua frota: %d de 5 canos, %d de 4, %d de 3, %d de 2, %d de 1"), afloat[5],
                      afloat[4], afloat[3], afloat[2], afloat[1]);
    }
    say(text);
}

class ShotNews final : public GameObserver {
  public:
    void onGameEvent(const GameEvent& event) override {
        if (!salvoLook()) return;
        switch (event.kind) {
            case GameEventKind::TargetCell:
                // SunkWater is no shot's result; sayOurShot would announce it as a miss.
                if (event.cell != CellNews::SunkWater) sayOurShot(event);
                break;
            case GameEventKind::ShipReported:
                // The tally is read when the event arrives, so the sinking must be noted in
                // theGame before the event is told.
                if (event.ship == ShipNews::Sunk) sayAfloat(Side::Enemy, theGame.targetSunk);
                break;
            case GameEventKind::ShotLanded:
                sayTheirShot(event);
                if (event.ship == ShipNews::Sunk) sayAfloat(Side::Ours, theGame.ownSunk);
                break;
            // Listed singly with no default, so a compiler that checks switches can point out a
            // kind added later.
            case GameEventKind::CursorShown:
            case GameEventKind::CursorHidden:
            case GameEventKind::Asked:
            case GameEventKind::FleetRevealed:
            case GameEventKind::NewGameOffered:
            case GameEventKind::PeerWantsNewGame:
            case GameEventKind::PeerLeft:
            case GameEventKind::NewGameBegins:
                break;
        }
    }
};

ShotNews shotNews;

}  // namespace

void followShotsInPanel() {
    // Taken off first so that a repeated call does not leave it registered twice, which would
    // double each line.
    removeGameObserver(&shotNews);
    addGameObserver(&shotNews);
}

// Ranges are the caller's duty: x must be 0 to 9 to give one digit, as 10 would give ':'.
void cellLabel(int x, int y, char (&label)[kCellLabelBytes]) {
    label[0] = static_cast<char>('A' + y);
    label[1] = static_cast<char>('0' + x);
    label[2] = '\0';
}
