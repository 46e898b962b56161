/*
 * Hands a finished game to addToScoreFile and reports the outcome twice: as a full message on the
 * error stream and as short notice lines for the caller. Outcomes that stored the game leave the
 * switch and get the summary line; the others return early with notices at most. Two flags, kept
 * for the keeper's life, stop lasting faults from being told again after every game.
 */
#include "platform/file_score_keeper.h"

#include <utility>

#include "game/score_record.h"
#include "game/score_summary.h"
#include "platform/formatted.h"
#include "platform/score_file.h"
#include "screen/translation.h"

namespace platform {

// The clock and the error stream are borrowed: both must outlive the keeper.
FileScoreKeeper::FileScoreKeeper(std::string folder, ClockSurface& clock, std::FILE* errors)
    : folder_(std::move(folder)), clock_(clock), errors_(errors) {}

std::vector<std::string> FileScoreKeeper::record(const GameResult& result) {
    std::vector<std::string> lines;
    if (result.ending == Ending::None) return lines;  // no game ended
    const ScoreUpdate update = addToScoreFile(folder_, result, clock_);
    const std::string file = folder_ + "/" + kScoreFileName;
    const auto tell = [this](const std::string& message) {
        std::fprintf(errors_, "salvo: %s\n", message.c_str());
        std::fflush(errors_);
    };
    switch (update.outcome) {
        case ScoreUpdateOutcome::Recorded:
            break;
        case ScoreUpdateOutcome::RecordedKeptAside:
            tell(formatted(trUtf8("the record of games %s was not as salvo writes it; it is kept "
                                  "as %s and a new record begins with this game"),
                           file.c_str(), update.asidePath.c_str()));
            lines.push_back(scoreNoticeLine(ScoreNotice::KeptAside));
            break;
        case ScoreUpdateOutcome::Newer:
            // Only the telling happens once. The file is still tried after every game, so a later
            // one is recorded if the fault has gone.
            if (!newerTold_) {
                tell(formatted(trUtf8("the record of games %s is from a newer salvo; it is left "
                                      "as it is and this run records no game"),
                               file.c_str()));
                lines.push_back(scoreNoticeLine(ScoreNotice::Newer));
            }
            newerTold_ = true;
            return lines;
        case ScoreUpdateOutcome::CannotWrite:
            // A damaged file may have been set aside before the write failed, so one game can give
            // two notices: KeptAside, then CannotWrite.
            if (!update.asidePath.empty()) {
                tell(formatted(trUtf8("the record of games %s was not as salvo writes it; it is "
                                      "kept as %s"),
                               file.c_str(), update.asidePath.c_str()));
                lines.push_back(scoreNoticeLine(ScoreNotice::KeptAside));
            }
            if (!cannotWriteTold_) {
                tell(folder_.empty()
                         ? formatted(trUtf8("cannot keep the record of games: %s; the game goes "
                                            "on without it"),
                                     update.cause.c_str())
                         : formatted(trUtf8("cannot keep the record of games in %s: %s; the game "
                                            "goes on without it"),
                                     folder_.c_str(), update.cause.c_str()));
                lines.push_back(scoreNoticeLine(ScoreNotice::CannotWrite));
            }
            cannotWriteTold_ = true;
            return lines;
        case ScoreUpdateOutcome::Busy:
            // Told every time, since each busy file costs another game. The division drops any
            // part of a second: 2500 ms would read as 2.
            tell(formatted(trUtf8("the record of games %s stayed locked by another salvo for %d "
                                  "seconds; this game is not in it"),
                           file.c_str(), kScoreLockWaitMs / 1000));
            lines.push_back(scoreNoticeLine(ScoreNotice::Busy));
            return lines;
    }
    // Reached only when the game is in the record; after RecordedKeptAside the summary follows the
    // notice, making two lines.
    lines.push_back(scoreSummaryLine(update.record, slotOf(result.opponent)));
    return lines;
}

}  // namespace platform
