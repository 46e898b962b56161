/*
 * Turns each kind of asking-again text into characters and back. A format function prints one
 * kind, and its parse function accepts that exact shape and nothing after it, except that a chat
 * line may hold anything. The parsers work on a text that has already been taken out of its frame,
 * which wholeText does by comparing the two copies. The looksLike functions and mayBeNumberedShot
 * work on the raw frame instead, so that a damaged one can still be told by how it begins or what
 * it holds. Nothing here keeps state between calls.
 */
#include "asking_again/frames.h"

#include <cstdio>
#include <cstring>

namespace {

// Nine digits reach at most 999999999, which fits in 32 bits, so the sum in readNumber cannot
// overflow.
constexpr int kLongestNumberDigits = 9;

// Reads a number of 1 to 9 digits; `p` is left after it.
bool readNumber(const char*& p, std::uint32_t& number) {
    std::uint32_t value = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        if (++digits > kLongestNumberDigits) return false;
        value = value * 10 + static_cast<std::uint32_t>(*p - '0');
        ++p;
    }
    if (digits == 0) return false;
    // Written only on success: with no digit, or with a tenth one, the caller's number stays as it
    // was.
    number = value;
    return true;
}

// Moves `p` past `word` only on a match. The comparison stops at the end of a short text, so
// nothing beyond its zero byte is read.
bool readWord(const char*& p, const char* word) {
    const std::size_t length = std::strlen(word);
    if (std::strncmp(p, word, length) != 0) return false;
    p += length;
    return true;
}

bool isColumnLetter(char c) {
    return c >= kFirstColumnLetter && c < kFirstColumnLetter + 10;
}

bool isRowDigit(char c) {
    return c >= kFirstRowDigit && c < kFirstRowDigit + 10;
}

// Lower case only, as formatColumn writes it: an 'A' to 'F' counts as damage.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "<word> <number>" and nothing after it.
bool parseWordAndNumber(const char* text, const char* word, std::uint32_t& number) {
    // The number is stored before the end of the text is checked, so it means something only when
    // the result is true.
    const char* p = text;
    return readWord(p, word) && readWord(p, " ") && readNumber(p, number) && *p == '\0';
}

// Where each copy in a received frame begins: its start, and just after
// its first '#'. A frame caught from its middle still has its second copy.
template <typename Test>
bool eitherCopyBegins(const char* received, Test test) {
    // In "5 12#TIROB5 12#" the first copy has lost its beginning, but the test after the first '#'
    // still finds a shot.
    if (test(received)) return true;
    const char* separator = std::strchr(received, kSeparator);
    return separator != nullptr && test(separator + 1);
}

}  // namespace

// For "AB#AB#" the first '#' gives length 2, the second copy starts at index 3, and a '#' and the
// zero byte must follow it. The frame's end mark must be gone by then. "##" passes as an empty
// text.
bool wholeText(const char* received, char* text, std::size_t size) {
    const char* separator = std::strchr(received, kSeparator);
    if (separator == nullptr) return false;
    const std::size_t length = static_cast<std::size_t>(separator - received);
    if (length + 1 > size) return false;
    const char* second = separator + 1;
    if (std::strncmp(received, second, length) != 0) return false;
    // The equal copies prove that the second is at least `length` long, so the first read stays
    // inside the string; the next one happens only after a '#'.
    if (second[length] != kSeparator || second[length + 1] != '\0') return false;
    std::memcpy(text, received, length);
    text[length] = '\0';
    return true;
}

// Nothing checks that x and y are 0 to 9; outside that, parseShot refuses the text at the other
// end.
void formatShot(char* text, std::size_t size, const NumberedShot& shot) {
    std::snprintf(text, size, kNumberedShotFormat, kFirstColumnLetter + shot.x,
                  kFirstRowDigit + shot.y, static_cast<unsigned>(shot.number));
}

bool parseShot(const char* text, NumberedShot& shot) {
    const char* p = text;
    if (!readWord(p, kShotKeyword) || !isColumnLetter(p[0]) || !isRowDigit(p[1])) return false;
    const int x = p[0] - kFirstColumnLetter;
    const int y = p[1] - kFirstRowDigit;
    p += 2;
    std::uint32_t number = 0;
    // Shots count from 1, and AskingAgain uses 0 for no shot awaited, so a shot numbered 0 is
    // refused.
    if (!readWord(p, " ") || !readNumber(p, number) || *p != '\0' || number == 0) return false;
    shot = NumberedShot{x, y, number};
    return true;
}

void formatAnswer(char* text, std::size_t size, const ShotAnswer& answer) {
    if (answer.report == Report::None) {
        std::snprintf(text, size, kShotAnswerFormat, static_cast<unsigned>(answer.number),
                      static_cast<unsigned>(answer.cell));
    } else {
        std::snprintf(text, size, kShotAnswerReportFormat, static_cast<unsigned>(answer.number),
                      static_cast<unsigned>(answer.cell), static_cast<char>(answer.report),
                      answer.shipSize);
    }
}

// "ALVO 12 3 C4" reads as shot 12, cell value 3, a hit on a ship of 4. The size is exactly one
// digit, so formatAnswer must be given 0 to 9. `answer` changes only on success.
bool parseAnswer(const char* text, ShotAnswer& answer) {
    const char* p = text;
    std::uint32_t number = 0;
    std::uint32_t cell = 0;
    if (!readWord(p, kShotAnswerKeyword) || !readWord(p, " ") || !readNumber(p, number) ||
        !readWord(p, " ") || !readNumber(p, cell) || !readWord(p, " ")) {
        return false;
    }
    // The cell values a board holds are colour numbers below 16.
    if (number == 0 || cell > 15) return false;
    ShotAnswer read{number, static_cast<std::uint8_t>(cell), Report::None, 0};
    if (p[0] == static_cast<char>(Report::None) && p[1] == '\0') {
        answer = read;
        return true;
    }
    const bool reported =
        p[0] == static_cast<char>(Report::Hit) || p[0] == static_cast<char>(Report::Sunk);
    if (!reported || p[1] < '0' || p[1] > '9' || p[2] != '\0') return false;
    read.report = static_cast<Report>(p[0]);
    read.shipSize = p[1] - '0';
    answer = read;
    return true;
}

void formatSeen(char* text, std::size_t size, std::uint32_t number) {
    std::snprintf(text, size, kSeenFormat, static_cast<unsigned>(number));
}

bool parseSeen(const char* text, std::uint32_t& number) {
    return parseWordAndNumber(text, kSeenKeyword, number);
}

void formatChat(char* text, std::size_t size, std::uint32_t number, const char* line) {
    std::snprintf(text, size, kNumberedChatFormat, static_cast<unsigned>(number), line);
}

bool parseChat(char* text, std::uint32_t& number, char*& line) {
    const char* p = text;
    if (!readNumber(p, number) || !readWord(p, " ") || !readWord(p, kChatPrefix)) return false;
    // The offset found through the const pointer is applied to `text`, which gives a writable line
    // without a cast. The line may be empty.
    line = text + (p - text);
    return true;
}

void formatChatRead(char* text, std::size_t size, std::uint32_t number) {
    std::snprintf(text, size, kChatReadFormat, static_cast<unsigned>(number));
}

bool parseChatRead(const char* text, std::uint32_t& number) {
    return parseWordAndNumber(text, kChatReadKeyword, number);
}

void formatColumnRequest(char* text, std::size_t size, int x) {
    std::snprintf(text, size, kColumnRequestFormat, kFirstColumnLetter + x);
}

bool parseColumnRequest(const char* text, int& x) {
    const char* p = text;
    if (!readWord(p, kPeekKeyword) || !isColumnLetter(p[0])) return false;
    if (std::strcmp(p + 1, " 1") != 0) return false;
    x = p[0] - kFirstColumnLetter;
    return true;
}

void formatColumn(char* text, std::size_t size, int x, const std::uint8_t (&cells)[10]) {
    char digits[11];
    // The mask keeps the index within the sixteen digits; a cell value above 15 would lose its
    // upper bits.
    for (int y = 0; y < 10; ++y) digits[y] = "0123456789abcdef"[cells[y] & 0x0F];
    digits[10] = '\0';
    std::snprintf(text, size, kColumnFormat, kFirstColumnLetter + x, digits);
}

bool parseColumn(const char* text, int& x, std::uint8_t (&cells)[10]) {
    const char* p = text;
    if (!readWord(p, kColumnKeyword) || !readWord(p, " ") || !isColumnLetter(p[0]) || p[1] != ' ') {
        return false;
    }
    const int column = p[0] - kFirstColumnLetter;
    p += 2;
    std::uint8_t read[10];
    for (int y = 0; y < 10; ++y) {
        const int value = hexValue(p[y]);
        // The zero byte of a short text has no hex value either, so the loop stops there and never
        // reads past it; `cells` is still untouched.
        if (value < 0) return false;
        read[y] = static_cast<std::uint8_t>(value);
    }
    if (p[10] != '\0') return false;
    x = column;
    std::memcpy(cells, read, sizeof read);
    return true;
}

// The two cell characters may be anything, since they may be the damaged ones; the blank after
// them is what marks the numbered kind.
bool looksLikeNumberedShot(const char* received) {
    return eitherCopyBegins(received, [](const char* copy) {
        const char* p = copy;
        return readWord(p, kShotKeyword) && p[0] != '\0' && p[1] != '\0' && p[2] == ' ';
    });
}

bool mayBeNumberedShot(const char* received) {
    if (std::strstr(received, kChatKeyword) != nullptr) return false;
    bool numbered = false;
    for (const char* at = std::strstr(received, kShotKeyword); at != nullptr;
         at = std::strstr(at + 1, kShotKeyword)) {
        const char* cell = at + std::strlen(kShotKeyword);
        if (cell[0] == '\0' || cell[1] == '\0') continue;
        const char next = cell[2];
        // One whole shot of the game's own settles it, even if an earlier TIRO looked numbered, so
        // this returns at once while the other case only sets a flag.
        if (next == kSeparator) return false;
        if (next == ' ' || next == '\0' || (next >= '0' && next <= '9')) numbered = true;
    }
    return numbered;
}

bool looksLikeNumberedChat(const char* received) {
    return eitherCopyBegins(received, [](const char* copy) {
        std::uint32_t number = 0;
        const char* p = copy;
        return readNumber(p, number) && readWord(p, " ") && readWord(p, kChatKeyword);
    });
}

bool looksLikeColumnRequest(const char* received) {
    return eitherCopyBegins(received, [](const char* copy) {
        const char* p = copy;
        return readWord(p, kPeekKeyword) && p[0] != '\0' && p[1] == ' ';
    });
}
