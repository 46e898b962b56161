#include "game/shot_news.h"

#include <cstdio>

#include "board/fleet_check.h"
#include "game/game_events.h"
#include "game/game_state.h"
#include "game/look.h"
#include "screen/message_panel.h"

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
        std::snprintf(text, sizeof text, "Tiro em %s: acertou num barco!", cell);
    } else {
        std::snprintf(text, sizeof text, "Tiro em %s: \xA0gua.", cell);
    }
    say(text);
}

void sayTheirShot(const GameEvent& event) {
    char text[kLogTextBytes];
    if (!onBoard(event.x, event.y)) {
        std::snprintf(text, sizeof text, "O tiro do inimigo caiu fora do mar.");
        say(text);
        return;
    }
    char cell[kCellLabelBytes];
    cellLabel(event.x, event.y, cell);
    if (event.cell != CellNews::Hit) {
        std::snprintf(text, sizeof text, "O inimigo atirou em %s: \xA0gua.", cell);
    } else if (event.shipSize == 0) {
        std::snprintf(text, sizeof text, "O inimigo atirou em %s: um cano j\xA0 atingido.", cell);
    } else if (event.ship == ShipNews::Sunk) {
        std::snprintf(text, sizeof text, "O inimigo afundou em %s o seu barco de %d canos.", cell,
                      event.shipSize);
    } else {
        std::snprintf(text, sizeof text, "O inimigo acertou em %s num barco de %d canos.", cell,
                      event.shipSize);
    }
    say(text);
}

// "Inimigo: 1 de 5 canos, 1 de 4, 2 de 3, 3 de 2, 4 de 1": the ships
// still afloat of each size, largest first.
void sayAfloat(const char* side, const SunkShips& sunk) {
    char text[kLogTextBytes];
    int length = std::snprintf(text, sizeof text, "%s", side);
    for (int size = kLargestShip; size >= 1 && length < kLogTextBytes; --size) {
        const int sunkOfSize = sunk.ofSize[static_cast<std::size_t>(size)];
        const int afloat = sunkOfSize < kShipsOfSize[size] ? kShipsOfSize[size] - sunkOfSize : 0;
        const char* after = size == kLargestShip ? " canos" : "";
        const char* separator = size > 1 ? ", " : "";
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                                "%d de %d%s%s", afloat, size, after, separator);
    }
    say(text);
}

class ShotNews final : public GameObserver {
  public:
    void onGameEvent(const GameEvent& event) override {
        if (!salvoLook()) return;
        switch (event.kind) {
            case GameEventKind::TargetCell:
                if (event.cell != CellNews::SunkWater) sayOurShot(event);
                break;
            case GameEventKind::ShipReported:
                if (event.ship == ShipNews::Sunk) sayAfloat("Inimigo: ", theGame.targetSunk);
                break;
            case GameEventKind::ShotLanded:
                sayTheirShot(event);
                if (event.ship == ShipNews::Sunk) sayAfloat("Sua frota: ", theGame.ownSunk);
                break;
            case GameEventKind::CursorShown:
            case GameEventKind::CursorHidden:
            case GameEventKind::Asked:
                break;
        }
    }
};

ShotNews shotNews;

}  // namespace

void followShotsInPanel() {
    removeGameObserver(&shotNews);
    addGameObserver(&shotNews);
}

void cellLabel(int x, int y, char (&label)[kCellLabelBytes]) {
    label[0] = static_cast<char>('A' + y);
    label[1] = static_cast<char>('0' + x);
    label[2] = '\0';
}
