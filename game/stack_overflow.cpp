#include "game/stack_overflow.h"

#include <cstdio>

#include "game/dispatcher.h"
#include "game/game_events.h"
#include "game/lifecycle.h"
#include "link/catalogue.h"
#include "link/framing.h"
#include "screen/status_box.h"
#include "screen/translation.h"

void reportStackOverflow(int x, int y) {
    // A peer that keeps sending sinking reports while this path serves the
    // line could otherwise nest overflows without end.
    static bool reporting = false;
    const bool outermost = !reporting;
    // The mark belongs to this report only: when the end of the run is
    // unwound rather than final, the next overflow must serve the line again.
    struct ReportInProgress {
        bool owner;
        ~ReportInProgress() {
            if (owner) reporting = false;
        }
    } inProgress{outermost};
    reporting = true;

    std::snprintf(rxBuffer, sizeof rxBuffer, tr("PILHAXY:Stack overflow ao empilhar x: %d y: %d !"),
                  x, y);
    showStatus(rxBuffer, 10, 10);
    tellAsked(Prompt::Overflow);
    if (outermost) pollRemote();
    sendMessage(kStackErrorText);
    quitGame(0);
}
