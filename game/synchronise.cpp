#include "game/synchronise.h"

#include <cstring>

#include "game/lifecycle.h"
#include "link/catalogue.h"
#include "link/framing.h"
#include "link/line.h"
#include "link/port.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/starfield.h"
#include "screen/surfaces.h"

void synchroniseStations() {
    Starfield upper(0, 190);
    Starfield lower(220, 240);
    for (;;) {
        upper.step();
        lower.step();
        sendMessage(kSyncText);
        receiveMessage(kReceiveCapacity);
        if (std::strstr(rxBuffer, kSyncHeard)) {
            sendMessage(kSyncCloseText);
            // From here on the other station is part of the game: losing it
            // ends the game instead of waiting for it to come back.
            surfaces().line->holdConnection();
            return;
        }
        if (kbhit() && getch() == kEscape) giveUp();
    }
}
