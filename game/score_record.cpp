/*
 * Adds finished games to counts per opponent, and turns those counts into the file's text and
 * back. Writer and parser both walk kSlotNames and kFields, so the order of these two tables is
 * the file format itself. Parsing splits the text into lines, settles the version, fills a record
 * of its own and formats that again to compare it with the input. The caller's record is assigned
 * only after that comparison succeeds.
 */
#include "game/score_record.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace {

// The names of the slots and of the counts as the file spells them; they
// are the file's, never translated.
constexpr std::array<const char*, kOpponentSlots> kSlotNames = {"computer-1", "computer-2",
                                                                "computer-3", "person"};

// Pairs a count's name in the file with a pointer to its member, so one loop can write or read all
// the counts.
struct Field {
    const char* name;
    std::uint64_t OpponentScore::*count;
};

// Reordering or renaming an entry changes the file: older files would then be read as Damaged
// unless kScoreFileVersion changes with it.
constexpr std::array<Field, 7> kFields = {{
    {"won", &OpponentScore::won},
    {"lost", &OpponentScore::lost},
    {"gave-up", &OpponentScore::gaveUp},
    {"other-gave-up", &OpponentScore::peerGaveUp},
    {"link-lost", &OpponentScore::linkLost},
    {"win-shots", &OpponentScore::winShots},
    {"fewest-shots", &OpponentScore::fewestShots},
}};

constexpr std::string_view kVersionWord = "salvo-scores";

// Compares with the room left instead of adding first, so the sum cannot wrap. This needs count to
// be at most kLargestCount, or the subtraction itself would wrap; wholeNumber and plus both keep
// to that limit.
std::uint64_t plus(std::uint64_t count, std::uint64_t more) {
    return more > kLargestCount - count ? kLargestCount : count + more;
}

// Decimal digits as this program writes them: no sign, no leading zero, at
// most 18 of them.
std::optional<std::uint64_t> wholeNumber(std::string_view text) {
    // Eighteen digits reach exactly kLargestCount, so the loop below cannot overflow 64 bits. "0"
    // passes, "07" does not.
    if (text.empty() || text.size() > 18 || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    // With <= rather than <, a trailing blank still yields a last, empty word: "a " gives "a" and
    // "". An empty line gives one empty word, so the result has at least one element and words[0]
    // exists. Doubled blanks also give empty words, which then fail the callers' checks.
    while (start <= line.size()) {
        const std::size_t blank = line.find(' ', start);
        const std::size_t end = blank == std::string_view::npos ? line.size() : blank;
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// What a sane record holds: no fewest without a win, and no fewest above
// the mean.
bool consistent(const OpponentScore& score) {
    if (score.won == 0) return score.winShots == 0 && score.fewestShots == 0;
    // The division rounds down, which loses nothing because fewestShots is whole, and it avoids a
    // product that might overflow. With 3 wins and 125 shots the limit is 41; a fewest of 42 would
    // need at least 126 shots.
    return score.fewestShots <= score.winShots / score.won;
}

bool parseOpponentLine(std::string_view line, OpponentSlot slot, OpponentScore& score) {
    const std::vector<std::string_view> words = wordsOf(line);
    // The slot name and a name and a number for each field: 1 + 2 * 7 = 15 words.
    if (words.size() != 1 + 2 * kFields.size()) return false;
    if (words[0] != kSlotNames[static_cast<std::size_t>(slot)]) return false;
    for (std::size_t index = 0; index < kFields.size(); ++index) {
        if (words[1 + 2 * index] != kFields[index].name) return false;
        const std::optional<std::uint64_t> value = wholeNumber(words[2 + 2 * index]);
        if (!value) return false;
        // Written as the line is read, so after a false return score may be half filled; the
        // caller has to discard it.
        score.*kFields[index].count = *value;
    }
    return consistent(score);
}

}  // namespace

OpponentSlot slotOf(const Opponent& opponent) {
    if (opponent.kind == OpponentKind::Person) return OpponentSlot::Person;
    if (opponent.level <= 1) return OpponentSlot::Computer1;
    if (opponent.level == 2) return OpponentSlot::Computer2;
    return OpponentSlot::Computer3;
}

std::uint64_t OpponentScore::games() const {
    // The two shot totals are left out, since they count shots and not games.
    return plus(plus(plus(plus(won, lost), gaveUp), peerGaveUp), linkLost);
}

const OpponentScore& ScoreRecord::against(OpponentSlot slot) const {
    return opponents[static_cast<std::size_t>(slot)];
}

OpponentScore& ScoreRecord::against(OpponentSlot slot) {
    return opponents[static_cast<std::size_t>(slot)];
}

bool ScoreRecord::empty() const {
    return std::all_of(opponents.begin(), opponents.end(),
                       [](const OpponentScore& score) { return score.games() == 0; });
}

bool addResult(ScoreRecord& record, const GameResult& result) {
    OpponentScore& score = record.against(slotOf(result.opponent));
    switch (result.ending) {
        case Ending::Won: {
            // A negative count is raised to 0 first, since the cast would turn it into a huge
            // number.
            const auto shots = static_cast<std::uint64_t>(std::max(result.shotsFired, 0));
            // Has to come before won is raised: won == 0 marks the first win, whose shots are
            // taken as they are. Otherwise std::min would compare them with the initial 0 and keep
            // 0 for good.
            score.fewestShots = score.won == 0 ? shots : std::min(score.fewestShots, shots);
            score.won = plus(score.won, 1);
            score.winShots = plus(score.winShots, shots);
            return true;
        }
        case Ending::Lost:
            score.lost = plus(score.lost, 1);
            return true;
        case Ending::GaveUp:
            score.gaveUp = plus(score.gaveUp, 1);
            return true;
        case Ending::PeerGaveUp:
            score.peerGaveUp = plus(score.peerGaveUp, 1);
            return true;
        case Ending::LinkLost:
            score.linkLost = plus(score.linkLost, 1);
            return true;
        case Ending::None:
            break;
    }
    return false;
}

std::uint64_t meanWinShotsTenths(const OpponentScore& score) {
    if (score.won == 0) return 0;
    // winShots * 10 could pass 2^64 only past kLargestCount / 10 shots.
    const std::uint64_t whole = score.winShots / score.won;
    const std::uint64_t rest = score.winShots % score.won;
    // Adding won before dividing by 2 * won rounds the tenths half up. For 125 shots in 3 wins,
    // whole is 41 and rest 2, so (40 + 3) / 6 = 7 and the result is 417, meaning 41.7. A fraction
    // that rounds to 10 tenths carries into the whole part by the addition.
    return whole * 10 + (rest * 20 + score.won) / (2 * score.won);
}

std::string formatScoreFile(const ScoreRecord& record) {
    std::string text = std::string(kVersionWord) + " " + std::to_string(kScoreFileVersion) + "\n";
    for (std::size_t slot = 0; slot < kSlotNames.size(); ++slot) {
        text += kSlotNames[slot];
        for (const Field& field : kFields) {
            text += ' ';
            text += field.name;
            text += ' ';
            text += std::to_string(record.opponents[slot].*field.count);
        }
        text += '\n';
    }
    return text;
}

ScoreFileRead parseScoreFile(std::string_view text, ScoreRecord& record) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The last '\n' leaves start equal to the size, so no empty line is added after it. An empty
    // text gives no lines at all and is caught below.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) return ScoreFileRead::Damaged;  // cut short
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty()) return ScoreFileRead::Damaged;
    const std::vector<std::string_view> version = wordsOf(lines[0]);
    if (version.size() != 2 || version[0] != kVersionWord) return ScoreFileRead::Damaged;
    const std::optional<std::uint64_t> number = wholeNumber(version[1]);
    if (!number || *number == 0) return ScoreFileRead::Damaged;
    // Whatever a later version writes after its first line is its own.
    if (*number > static_cast<std::uint64_t>(kScoreFileVersion)) return ScoreFileRead::Newer;
    // Checked only after the version, because a later version may have another number of lines and
    // must still be told as Newer.
    if (lines.size() != 1 + kSlotNames.size()) return ScoreFileRead::Damaged;
    ScoreRecord read;
    for (std::size_t slot = 0; slot < kSlotNames.size(); ++slot) {
        // A line's position decides its slot, and its first word must agree, so swapped or
        // repeated opponents are refused.
        if (!parseOpponentLine(lines[1 + slot], static_cast<OpponentSlot>(slot),
                               read.opponents[slot])) {
            return ScoreFileRead::Damaged;
        }
    }
    // Every word was checked; what is left to differ is only what the
    // checks above cannot see, so the text must be the record's own.
    if (formatScoreFile(read) != text) return ScoreFileRead::Damaged;
    // The only write to the caller's record: with Damaged or Newer it keeps what it held.
    record = read;
    return ScoreFileRead::Read;
}
