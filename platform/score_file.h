#pragma once
// Where a person's record of games is kept, and how it changes safely. Two
// stations on one PC may end a game at the same moment: each update takes a
// lock beside the file, reads the whole record, adds its game, writes the
// whole to a new file in the same folder and renames it over the old one,
// so neither loses the other's game and a crash leaves the old file or the
// new, never half of one. A file that is not as this program writes it is
// never overwritten: it is kept under a new name first.

#include <cstdint>
#include <string>

#include "game/score_keeper.h"
#include "game/score_record.h"
#include "platform/settings.h"
#include "screen/surfaces.h"

namespace platform {

// $XDG_STATE_HOME/salvo, or $HOME/.local/state/salvo when XDG_STATE_HOME
// is unset, empty or relative (the XDG rules ignore a relative one). Empty
// when HOME is needed and is not an absolute path either.
std::string scoreFolder(EnvironmentLookup lookup);

inline constexpr const char* kScoreFileName = "scores";
inline constexpr const char* kScoreLockName = "scores.lock";
inline constexpr const char* kScoreTemporaryName = "scores.new";
// A damaged file is kept as scores.damaged-1, -2, ...: the first free one.
inline constexpr const char* kScoreAsidePrefix = "scores.damaged-";

// No record this program writes comes near this; a bigger file is damaged.
inline constexpr std::size_t kLargestScoreFileBytes = 16 * 1024;

// How long an update waits for another station to finish its own.
inline constexpr int kScoreLockWaitMs = 3000;

enum class ScoreUpdateOutcome : std::uint8_t {
    Recorded,           // the game is in the file
    RecordedKeptAside,  // the old file was damaged: kept aside, a new record begun
    Newer,              // a later version's file: left as it is, nothing written
    CannotWrite,        // the folder or the file refused: nothing changed
    Busy,               // the lock stayed taken for kScoreLockWaitMs: nothing changed
};

struct ScoreUpdate {
    ScoreUpdateOutcome outcome = ScoreUpdateOutcome::CannotWrite;
    ScoreRecord record;     // the record now in the file, when the game was recorded
    std::string asidePath;  // where a damaged file went
    std::string cause;      // why it could not be written, for a message
};

// Adds one game to the record in `folder`, making the folder (mode 0700)
// when it is missing. Waits for the lock on `clock`, at most lockWaitMs.
ScoreUpdate addToScoreFile(const std::string& folder, const GameResult& result, ClockSurface& clock,
                           int lockWaitMs = kScoreLockWaitMs);

enum class ScoreFileState : std::uint8_t { Missing, Read, Damaged, Newer, CannotRead };

// Reads the record without changing anything (no lock: an update replaces
// the file whole, so a reader sees the old record or the new).
ScoreFileState readScoreFile(const std::string& folder, ScoreRecord& record, std::string& cause);

}  // namespace platform
