#include "game/score_summary.h"

#include <algorithm>
#include <cstdio>

#include "screen/message_panel.h"
#include "screen/translation.h"

namespace {

// The panel shows what a line has room for; a count past this is shown as
// this (the file keeps the real one).
constexpr std::uint64_t kLargestShown = 999'999'999;

int shown(std::uint64_t count) {
    return static_cast<int>(std::min(count, kLargestShown));
}

}  // namespace

std::uint64_t meanWinShotsRounded(const OpponentScore& score) {
    if (score.won == 0) return 0;
    const std::uint64_t rest = score.winShots % score.won;
    return score.winShots / score.won + (rest >= score.won - rest ? 1 : 0);
}

std::string scoreSummaryLine(const ScoreRecord& record, OpponentSlot slot) {
    const OpponentScore& s = record.against(slot);
    const bool person = slot == OpponentSlot::Person;
    const int level = static_cast<int>(slot) + 1;
    char line[kLogTextBytes];
    if (s.won == 0 && person) {
        // TRANSLATORS: the record against a person over the line: wins (V)
        // and losses (D), the games you and the other gave up, the games
        // the link lost. The letters are explained in the manual.
        std::snprintf(line, sizeof line, tr("vs pessoa: %dV %dD, desist. %d/%d, lig. %d"),
                      shown(s.won), shown(s.lost), shown(s.gaveUp), shown(s.peerGaveUp),
                      shown(s.linkLost));
    } else if (s.won == 0) {
        // TRANSLATORS: the same against the computer at level %d (1 to 3).
        std::snprintf(line, sizeof line, tr("vs PC %d: %dV %dD, desist. %d/%d, lig. %d"), level,
                      shown(s.won), shown(s.lost), shown(s.gaveUp), shown(s.peerGaveUp),
                      shown(s.linkLost));
    } else if (person) {
        // TRANSLATORS: as above, then the fewest and the mean shots of a win.
        std::snprintf(line, sizeof line,
                      tr("vs pessoa: %dV %dD, desist. %d/%d, lig. %d, tiros %d/%d"), shown(s.won),
                      shown(s.lost), shown(s.gaveUp), shown(s.peerGaveUp), shown(s.linkLost),
                      shown(s.fewestShots), shown(meanWinShotsRounded(s)));
    } else {
        // TRANSLATORS: as above, then the fewest and the mean shots of a win.
        std::snprintf(line, sizeof line,
                      tr("vs PC %d: %dV %dD, desist. %d/%d, lig. %d, tiros %d/%d"), level,
                      shown(s.won), shown(s.lost), shown(s.gaveUp), shown(s.peerGaveUp),
                      shown(s.linkLost), shown(s.fewestShots), shown(meanWinShotsRounded(s)));
    }
    return line;
}

std::string scoreNoticeLine(ScoreNotice notice) {
    char line[kLogTextBytes];
    switch (notice) {
        case ScoreNotice::KeptAside:
            std::snprintf(line, sizeof line, "%s",
                          tr("Registo danificado guardado \x85 parte; come\x87"
                             "a um novo."));
            break;
        case ScoreNotice::CannotWrite:
            std::snprintf(line, sizeof line, "%s",
                          tr("N\x84o \x82 poss\xA1vel guardar o registo de resultados."));
            break;
        case ScoreNotice::Newer:
            std::snprintf(line, sizeof line, "%s",
                          tr("Registo de uma vers\x84o mais nova: fica como est\xA0."));
            break;
        case ScoreNotice::Busy:
            std::snprintf(line, sizeof line, "%s",
                          tr("Registo ocupado por outro salvo: jogo n\x84o registado."));
            break;
    }
    return line;
}
