/*
 * Turns the after-game's four messages into text and back. Each formatter writes into the caller's
 * buffer, bounded by its size; each parser walks the text through after() and readGame(), which
 * pass a null pointer on as failure, and then checks what follows the game number. The parsers
 * keep no state and leave it to the caller to compare the number with the current game, so false
 * means only that the text is malformed.
 */
#include "after_game/frames.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "link/catalogue.h"
#include "link/framing.h"

namespace {

// The reveal is the longest text: its keyword, the largest game number,
// a whole fleet; both copies and the marks must fit what a receive takes.
constexpr std::size_t kLongestRevealText =
    lengthOf(kRevealKeyword) + 1 + 10 + 1 + 2 * kMostRevealedSegments;
static_assert(2 * (kLongestRevealText + 1) + 1 <= kReceiveCapacity,
              "a reveal of a whole fleet does not fit a receive");

// "<keyword> " at the start of `text`; returns what follows, or null.
const char* after(const char* text, const char* keyword) {
    const std::size_t length = std::strlen(keyword);
    // Equal prefixes prove that text has at least length characters, so text[length] can be read,
    // if only as the terminator.
    if (std::strncmp(text, keyword, length) != 0 || text[length] != ' ') return nullptr;
    return text + length + 1;
}

// A game number: 1 to 9 digits without a leading zero, never 0.
const char* readGame(const char* p, unsigned& game) {
    if (p == nullptr || *p < '1' || *p > '9') return nullptr;
    unsigned value = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        // Nine digits reach at most 999999999, which a 32-bit unsigned holds, so the sum below
        // cannot wrap.
        if (++digits > 9) return nullptr;
        value = value * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    game = value;
    return p;
}

bool parseNumbered(const char* text, const char* keyword, unsigned& game) {
    const char* end = readGame(after(text, keyword), game);
    return end != nullptr && *end == '\0';
}

}  // namespace

void formatReveal(char* text, std::size_t size, unsigned game, const Board& board) {
    char cells[2 * kMostRevealedSegments + 1] = "";
    std::size_t used = 0;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            const std::uint8_t cell = board.get(x, y);
            if (cell != CELL_SHIP && cell != CELL_HIT) continue;
            // With room for 25 pairs and the terminator, the 25th pair starts at used 48 and still
            // fits; at 50 nothing more is written.
            if (used + 2 >= sizeof cells) break;
            cells[used++] = static_cast<char>(kFirstColumnLetter + x);
            cells[used++] = static_cast<char>(kFirstRowDigit + y);
            cells[used] = '\0';
        }
    }
    std::snprintf(text, size, kRevealFormat, game, cells);
}

// The game number is stored as soon as it is read, even if the cells then fail; cells changes only
// on success. A reveal naming no cells is accepted if the space is there.
bool parseReveal(const char* text, unsigned& game, FleetCells& cells) {
    const char* p = readGame(after(text, kRevealKeyword), game);
    if (p == nullptr || *p != ' ') return false;
    ++p;
    FleetCells read{};
    int count = 0;
    for (; *p != '\0'; p += 2) {
        const int x = p[0] - kFirstColumnLetter;
        const int y = p[1] - kFirstRowDigit;
        // An odd trailing character is refused here, before the step of two could jump past the
        // terminator.
        if (p[1] == '\0' || !onBoard(x, y) || ++count > kMostRevealedSegments) return false;
        bool& cell = read[static_cast<std::size_t>(x * kBoardSize + y)];
        if (cell) return false;
        cell = true;
    }
    cells = read;
    return true;
}

void formatRevealReceived(char* text, std::size_t size, unsigned game) {
    std::snprintf(text, size, kRevealReceivedFormat, game);
}

bool parseRevealReceived(const char* text, unsigned& game) {
    return parseNumbered(text, kRevealReceivedKeyword, game);
}

void formatNewGame(char* text, std::size_t size, unsigned game, Started started) {
    std::snprintf(text, size, kNewGameFormat, game, static_cast<int>(started));
}

bool parseNewGame(const char* text, unsigned& game, Started& started) {
    const char* p = readGame(after(text, kNewGameKeyword), game);
    // The order matters: each character is read only once the one before it is known not to end
    // the text.
    if (p == nullptr || p[0] != ' ' || (p[1] != '0' && p[1] != '1') || p[2] != '\0') return false;
    started = p[1] == '1' ? Started::Already : Started::Not;
    return true;
}

void formatDeparture(char* text, std::size_t size, unsigned game) {
    std::snprintf(text, size, kDepartureFormat, game);
}

bool parseDeparture(const char* text, unsigned& game) {
    return parseNumbered(text, kDepartureKeyword, game);
}

bool looksLikeAfterGameText(const char* received) {
    for (const char* keyword :
         {kRevealKeyword, kRevealReceivedKeyword, kNewGameKeyword, kDepartureKeyword}) {
        // Only the beginning is compared, so a frame damaged further on still counts.
        if (after(received, keyword) != nullptr) return true;
    }
    return false;
}
