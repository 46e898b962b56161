/*
 * Takes the host's waiting notices one by one until none is left, and logs each in the message
 * panel.
 */
#include "game/host_notices.h"

#include <cstdio>
#include <optional>

#include "game/look.h"
#include "game/shot_news.h"
#include "screen/message_panel.h"
#include "screen/surfaces.h"
#include "screen/translation.h"

void sayHostNotices() {
    HostSurface* host = surfaces().host;
    if (host == nullptr) return;
    while (const std::optional<HostNotice> notice = host->takeNotice()) {
        // The notice has already been taken, so the design look drops it rather than keeping it
        // for later.
        if (!salvoLook()) continue;
        char text[kLogTextBytes];
        std::snprintf(text, sizeof text, "%s",
                      *notice == HostNotice::SoundOn ? tr("Som ligado.") : tr("Som desligado."));
        logMessage("<CPU>", text, kShotNewsColour);
        drawMessagePanel();
    }
}
