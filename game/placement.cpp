/*
 * Lets the player set 25 segments one at a time, taking back as needed, and returns only once
 * checkFleet accepts the whole fleet. The loop is driven by the count of segments on the board.
 */
#include "game/placement.h"

#include <cstdio>

#include "board/fleet_check.h"
#include "game/board_view.h"
#include "game/dispatcher.h"
#include "game/game_events.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/sounds.h"
#include "game/steer_cursor.h"
#include "link/framing.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/status_box.h"
#include "screen/translation.h"

namespace {

constexpr int kSegments = 25;

void tone(int toneHz, int lengthMs) {
    sound(toneHz);
    delay(lengthMs);
}

void fallingSweep() {
    // Nine tones of 20 ms, from 5000 down to 1000 Hz; 500 fails the test.
    for (int toneHz = 5000; toneHz > 500; toneHz -= 500) tone(toneHz, 20);
    nosound();
}

}  // namespace

void placeFleet() {
    std::int8_t placed = 0;
    while (placed < kSegments) {
        std::snprintf(rxBuffer, sizeof rxBuffer, tr("POSICIONE O CANO <%d> de 25."), placed + 1);
        showStatus(rxBuffer, 50, 300);
        tellAsked(Prompt::PlaceSegment, placed + 1);
        int key = steerCursor(ownBoard);
        const int x = ownBoard.cursorX();
        const int y = ownBoard.cursorY();
        // Read before Enter changes the board, so after a placement it still says water and the
        // take-back test below stays false.
        std::uint8_t cell = ownBoard.get(x, y);

        if (key == kEnter) {
            if (cell == CELL_WATER) {
                ownBoard.set(x, y, CELL_SHIP);
                tone(800, 100);
                nosound();
                ++placed;
                if (placed == kSegments && checkFleet(ownBoard) != FleetCheck::Valid) {
                    showStatusText(tr("BATOTA...jogo invalido...reposicione."), 10, 300);
                    tellAsked(Prompt::FleetRefused);
                    pollRemote();
                    flushKeyboard();
                    // Undoes the refused segment through the take-back branch below: placed drops
                    // from 25 to 24 and the loop asks for segment 25 again.
                    key = kTakeBack;
                    cell = CELL_SHIP;
                }
            } else {
                playRefusalBuzz();
            }
        }
        if (key == kEscape) giveUp();
        // Works on whichever ship cell is under the cursor, not just the latest; on water nothing
        // is taken and the count stays.
        if (key == kTakeBack && cell == CELL_SHIP) {
            ownBoard.set(x, y, CELL_WATER);
            fallingSweep();
            --placed;
        }
    }
    showBoard(ownBoard);
}
