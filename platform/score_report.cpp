/*
 * Puts the record of games into words and prints them. The record is read first and its state
 * picks either an answer for the output stream or a message for the error stream with exit status
 * 1. The answer is built whole before any of it is written, and its status also depends on whether
 * the output took it.
 */
#include "platform/score_report.h"

#include "platform/formatted.h"
#include "platform/score_file.h"
#include "screen/translation.h"

namespace platform {
namespace {

// Numbers go in as text, so that a translation's conversions never depend
// on the width of a count.
std::string number(std::uint64_t value) {
    return std::to_string(value);
}

std::string opponentHeading(OpponentSlot slot, std::uint64_t games) {
    const std::string count = number(games);
    switch (slot) {
        // The level is the slot's value plus one, so value 2 reads as level 3. The computer slots
        // must therefore stay first in the enum, weakest first.
        case OpponentSlot::Computer1:
        case OpponentSlot::Computer2:
        case OpponentSlot::Computer3:
            // TRANSLATORS: the computer's level (1 to 3), then the number of games.
            return formatted(trUtf8("Against the computer at level %s, games: %s"),
                             number(static_cast<std::uint64_t>(slot) + 1).c_str(), count.c_str());
        // Leaves the switch for the heading below it, which serves a person.
        case OpponentSlot::Person:
            break;
    }
    return formatted(trUtf8("Against a person over the line, games: %s"), count.c_str());
}

}  // namespace

std::string scoreReport(const ScoreRecord& record, const std::string& file) {
    std::string text = formatted(trUtf8("The record of games in %s:\n"), file.c_str());
    for (int index = 0; index < kOpponentSlots; ++index) {
        const auto slot = static_cast<OpponentSlot>(index);
        const OpponentScore& s = record.against(slot);
        // An opponent never played gets no heading at all.
        if (s.games() == 0) continue;
        text += opponentHeading(slot, s.games()) + "\n";
        text += formatted(trUtf8("  won %s, lost %s, gave up %s, the other gave up %s, link lost "
                                 "%s\n"),
                          number(s.won).c_str(), number(s.lost).c_str(), number(s.gaveUp).c_str(),
                          number(s.peerGaveUp).c_str(), number(s.linkLost).c_str());
        // Without a win there is no fewest and no mean to show.
        if (s.won == 0) continue;
        // The mean comes in whole tenths, so it needs no floating point: 473 is split into "47"
        // and "3", and the translation puts its own decimal sign between them.
        const std::uint64_t tenths = meanWinShotsTenths(s);
        // TRANSLATORS: the fewest shots of a win, then their mean as whole
        // shots and tenths (write the decimal sign your language uses).
        text += formatted(trUtf8("  shots to win: fewest %s, mean %s.%s\n"),
                          number(s.fewestShots).c_str(), number(tenths / 10).c_str(),
                          number(tenths % 10).c_str());
    }
    return text;
}

int printScores(const std::string& folder, std::FILE* out, std::FILE* errors) {
    ScoreRecord record;
    std::string cause;
    // With an empty folder this would read "/scores", a path that was not tried, so the CannotRead
    // case leaves it out of the message.
    const std::string file = folder + "/" + kScoreFileName;
    std::string answer;
    switch (readScoreFile(folder, record, cause)) {
        case ScoreFileState::Missing:
            answer = formatted(trUtf8("No game is recorded yet (the record goes to %s).\n"),
                               file.c_str());
            break;
        case ScoreFileState::Read:
            // A file can be well formed and still hold no games; it then gets a sentence instead
            // of a bare heading.
            answer = record.empty()
                         ? formatted(trUtf8("No game is recorded yet in %s.\n"), file.c_str())
                         : scoreReport(record, file);
            break;
        case ScoreFileState::Damaged:
            std::fprintf(errors, "salvo: %s\n",
                         formatted(trUtf8("the record of games %s is not as salvo writes it; it "
                                          "is left as it is, and the next game a person plays "
                                          "keeps it aside and begins a new record"),
                                   file.c_str())
                             .c_str());
            return 1;
        case ScoreFileState::Newer:
            std::fprintf(errors, "salvo: %s\n",
                         formatted(trUtf8("the record of games %s is from a newer salvo, which "
                                          "this one cannot read"),
                                   file.c_str())
                             .c_str());
            return 1;
        case ScoreFileState::CannotRead:
            std::fprintf(
                errors, "salvo: %s\n",
                (folder.empty()
                     ? formatted(trUtf8("cannot read the record of games: %s"), cause.c_str())
                     : formatted(trUtf8("cannot read the record of games %s: %s"), file.c_str(),
                                 cause.c_str()))
                    .c_str());
            return 1;
    }
    std::fputs(answer.c_str(), out);
    // Output is buffered, so a full disk or a closed pipe may show only at the flush; ferror also
    // catches a failure that fputs met earlier.
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}

}  // namespace platform
