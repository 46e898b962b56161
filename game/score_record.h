#pragma once
// The record of a person's finished games, kept per kind of opponent, and
// the small text file it is kept in. The file is read strictly: a text is
// taken only if it is exactly what formatScoreFile would write for the
// record it names, so a damaged, truncated or hand-edited file is noticed
// and never half read. A file from a later version is recognised as such,
// so that this program leaves it alone.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/score_keeper.h"

// The kinds of opponent the record keeps apart, in the file's order.
enum class OpponentSlot : std::uint8_t { Computer1, Computer2, Computer3, Person };
inline constexpr int kOpponentSlots = 4;

// The slot a game's opponent counts under. A computer's level outside 1 to
// 3 (the other station's words can say anything) counts as the nearest.
OpponentSlot slotOf(const Opponent& opponent);

// The games against one kind of opponent.
struct OpponentScore {
    std::uint64_t won = 0;
    std::uint64_t lost = 0;
    std::uint64_t gaveUp = 0;      // this player gave up
    std::uint64_t peerGaveUp = 0;  // the other player gave up
    std::uint64_t linkLost = 0;
    std::uint64_t winShots = 0;     // the shots of all wins together, for an exact mean
    std::uint64_t fewestShots = 0;  // of a win; 0 while there is none

    std::uint64_t games() const;
    bool operator==(const OpponentScore&) const = default;
};

struct ScoreRecord {
    std::array<OpponentScore, kOpponentSlots> opponents{};

    const OpponentScore& against(OpponentSlot slot) const;
    OpponentScore& against(OpponentSlot slot);
    bool empty() const;
    bool operator==(const ScoreRecord&) const = default;
};

// Counts stop here rather than wrap (a file holds at most 18 digits).
inline constexpr std::uint64_t kLargestCount = 999'999'999'999'999'999ULL;

// Adds one finished game. A result whose ending is not one of the five a
// game ends with changes nothing and gives false.
bool addResult(ScoreRecord& record, const GameResult& result);

// The mean shots of the wins, in tenths of a shot, rounded (0 without a win).
std::uint64_t meanWinShotsTenths(const OpponentScore& score);

// The file's first line, which names its version.
inline constexpr int kScoreFileVersion = 1;

// The file's whole text: the version line, then one line per kind of
// opponent, every line ended by '\n'.
std::string formatScoreFile(const ScoreRecord& record);

enum class ScoreFileRead : std::uint8_t {
    Read,     // the record is the file's
    Damaged,  // not a file this program writes: corrupt, truncated, empty
    Newer,    // written by a later version, which this one cannot read
};

ScoreFileRead parseScoreFile(std::string_view text, ScoreRecord& record);
