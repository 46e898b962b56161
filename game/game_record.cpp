#include "game/game_record.h"

#include <cstdio>

#include "game/game_state.h"
#include "game/look.h"
#include "game/ready_words.h"
#include "screen/message_panel.h"

Opponent opponentFromReadyWords() {
    // A word damaged on the line can read as another; the strongest level
    // named is taken, so that the same READYs always give the same answer.
    constexpr ReadyWord kByLevel[] = {ReadyWord::PlayedByComputer3, ReadyWord::PlayedByComputer2,
                                      ReadyWord::PlayedByComputer1};
    for (int i = 0; i < 3; ++i) {
        if (peerOffers(kByLevel[i])) return Opponent{OpponentKind::Computer, 3 - i};
    }
    return Opponent{};
}

void recordGame(Ending ending) {
    if (theGame.recorded) return;
    theGame.recorded = true;
    ScoreKeeper* keeper = installedScoreKeeper();
    if (keeper == nullptr) return;
    const std::vector<std::string> lines =
        keeper->record(GameResult{opponentFromReadyWords(), ending, theGame.shotsFired});
    if (!salvoLook() || lines.empty()) return;
    for (const std::string& line : lines) {
        char text[kLogTextBytes];
        std::snprintf(text, sizeof text, "%s", line.c_str());
        logMessage("<CPU>", text, kRecordColour);
    }
    drawMessagePanel();
}
