/*
 * Turns shots, answers, chat lines and peek columns into text and back, with no state kept between
 * calls. A received frame goes through wholeText first, which compares its two copies and hands
 * over one; the parsers read that text from left to right and, but for a chat line's free words,
 * want it to match to the last character. The looksLike tests work on the raw frame instead, so
 * that a damaged message still shows its kind.
 */
#include "asking_again/frames.h"

#include <cstdio>
#include <cstring>

namespace {

// Nine digits reach 999999999, which fits in 32 bits; a tenth could overflow the sum in
// readNumber.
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
    number = value;
    return true;
}

// Moves `p` past the word on a match and leaves it in place otherwise. strncmp stops at the end of
// the text, so a short text just fails.
bool readWord(const char*& p, const char* word) {
    const std::size_t length = std::strlen(word);
    if (std::strncmp(p, word, length) != 0) return false;
    p += length;
    return true;
}

bool isColumnLetter(char c) {
    return c >= 'A' && c <= 'J';
}

bool isRowDigit(char c) {
    return c >= '0' && c <= '9';
}

// Takes the lower-case digits formatColumn writes. The text's terminator gives -1 too, which stops
// parseColumn at the end of a short text.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "<word> <number>" and nothing after it.
bool parseWordAndNumber(const char* text, const char* word, std::uint32_t& number) {
    const char* p = text;
    // `number` may already be written when the check for the end fails, as with "LIDO 7x", so it
    // counts only after a true return.
    return readWord(p, word) && readWord(p, " ") && readNumber(p, number) && *p == '\0';
}

// Where each copy in a received frame begins: its start, and just after
// its first '#'. A frame caught from its middle still has its second copy.
template <typename Test>
bool eitherCopyBegins(const char* received, Test test) {
    if (test(received)) return true;
    const char* separator = std::strchr(received, '#');
    return separator != nullptr && test(separator + 1);
}

}  // namespace

bool wholeText(const char* received, char* text, std::size_t size) {
    const char* separator = std::strchr(received, '#');
    if (separator == nullptr) return false;
    const std::size_t length = static_cast<std::size_t>(separator - received);
    if (length + 1 > size) return false;
    const char* second = separator + 1;
    // "LIDO 7#LIDO 7#" has length 6: the second copy starts at 7, and its own '#' must be the last
    // character of the frame. Equal copies also prove that second[length] still lies within the
    // string.
    if (std::strncmp(received, second, length) != 0) return false;
    if (second[length] != '#' || second[length + 1] != '\0') return false;
    std::memcpy(text, received, length);
    text[length] = '\0';
    return true;
}

void formatShot(char* text, std::size_t size, const NumberedShot& shot) {
    std::snprintf(text, size, "TIRO%c%c %u", 'A' + shot.x, '0' + shot.y,
                  static_cast<unsigned>(shot.number));
}

bool parseShot(const char* text, NumberedShot& shot) {
    const char* p = text;
    if (!readWord(p, "TIRO") || !isColumnLetter(p[0]) || !isRowDigit(p[1])) return false;
    const int x = p[0] - 'A';
    const int y = p[1] - '0';
    p += 2;
    std::uint32_t number = 0;
    // Number 0 is refused because AskingAgain uses it for no shot taken or awaited.
    if (!readWord(p, " ") || !readNumber(p, number) || *p != '\0' || number == 0) return false;
    shot = NumberedShot{x, y, number};
    return true;
}

void formatAnswer(char* text, std::size_t size, const ShotAnswer& answer) {
    if (answer.report == Report::None) {
        std::snprintf(text, size, "ALVO %u %u -", static_cast<unsigned>(answer.number),
                      static_cast<unsigned>(answer.cell));
    } else {
        // The report's enum value is its letter, so a sunk ship of 3 ends the text in "A3".
        // parseAnswer takes exactly one digit of size.
        std::snprintf(text, size, "ALVO %u %u %c%d", static_cast<unsigned>(answer.number),
                      static_cast<unsigned>(answer.cell), static_cast<char>(answer.report),
                      answer.shipSize);
    }
}

bool parseAnswer(const char* text, ShotAnswer& answer) {
    const char* p = text;
    std::uint32_t number = 0;
    std::uint32_t cell = 0;
    if (!readWord(p, "ALVO ") || !readNumber(p, number) || !readWord(p, " ") ||
        !readNumber(p, cell) || !readWord(p, " ")) {
        return false;
    }
    // The cell values a board holds are colour numbers below 16.
    if (number == 0 || cell > 15) return false;
    // Filled apart and copied out at the end, so a refused text leaves the caller's answer as it
    // was.
    ShotAnswer read{number, static_cast<std::uint8_t>(cell), Report::None, 0};
    if (p[0] == '-' && p[1] == '\0') {
        answer = read;
        return true;
    }
    if ((p[0] != 'C' && p[0] != 'A') || p[1] < '0' || p[1] > '9' || p[2] != '\0') return false;
    read.report = static_cast<Report>(p[0]);
    read.shipSize = p[1] - '0';
    answer = read;
    return true;
}

void formatSeen(char* text, std::size_t size, std::uint32_t number) {
    std::snprintf(text, size, "VISTO %u", static_cast<unsigned>(number));
}

bool parseSeen(const char* text, std::uint32_t& number) {
    return parseWordAndNumber(text, "VISTO", number);
}

void formatChat(char* text, std::size_t size, std::uint32_t number, const char* line) {
    std::snprintf(text, size, "%u MENSAGE %s", static_cast<unsigned>(number), line);
}

bool parseChat(char* text, std::uint32_t& number, char*& line) {
    const char* p = text;
    if (!readNumber(p, number) || !readWord(p, " MENSAGE ")) return false;
    // The offset turns the read-only `p` back into a writable pointer: in "3 MENSAGE ola" it is
    // 10.
    line = text + (p - text);
    return true;
}

void formatChatRead(char* text, std::size_t size, std::uint32_t number) {
    std::snprintf(text, size, "LIDO %u", static_cast<unsigned>(number));
}

bool parseChatRead(const char* text, std::uint32_t& number) {
    return parseWordAndNumber(text, "LIDO", number);
}

void formatColumnRequest(char* text, std::size_t size, int x) {
    std::snprintf(text, size, "PEEK%c 1", 'A' + x);
}

bool parseColumnRequest(const char* text, int& x) {
    if (std::strncmp(text, "PEEK", 4) != 0 || !isColumnLetter(text[4])) return false;
    if (std::strcmp(text + 5, " 1") != 0) return false;
    x = text[4] - 'A';
    return true;
}

void formatColumn(char* text, std::size_t size, int x, const std::uint8_t (&cells)[10]) {
    char digits[11];
    for (int y = 0; y < 10; ++y) digits[y] = "0123456789abcdef"[cells[y] & 0x0F];
    digits[10] = '\0';
    std::snprintf(text, size, "COLUNA %c %s", 'A' + x, digits);
}

bool parseColumn(const char* text, int& x, std::uint8_t (&cells)[10]) {
    const char* p = text;
    if (!readWord(p, "COLUNA ") || !isColumnLetter(p[0]) || p[1] != ' ') return false;
    const int column = p[0] - 'A';
    p += 2;
    std::uint8_t read[10];
    for (int y = 0; y < 10; ++y) {
        const int value = hexValue(p[y]);
        if (value < 0) return false;
        read[y] = static_cast<std::uint8_t>(value);
    }
    if (p[10] != '\0') return false;
    x = column;
    std::memcpy(cells, read, sizeof read);
    return true;
}

bool looksLikeNumberedShot(const char* received) {
    return eitherCopyBegins(received, [](const char* copy) {
        // The space at index 6 tells "TIROB3 7" from the game's plain "TIROB3", which has '#'
        // there. The checks before it keep a short copy from being read past its end.
        return std::strncmp(copy, "TIRO", 4) == 0 && copy[4] != '\0' && copy[5] != '\0' &&
               copy[6] == ' ';
    });
}

bool looksLikeNumberedChat(const char* received) {
    return eitherCopyBegins(received, [](const char* copy) {
        std::uint32_t number = 0;
        const char* p = copy;
        // The space after the keyword is not asked for, so a frame damaged there still counts as a
        // numbered chat line.
        return readNumber(p, number) && readWord(p, " MENSAGE");
    });
}

bool looksLikeColumnRequest(const char* received) {
    return eitherCopyBegins(received, [](const char* copy) {
        return std::strncmp(copy, "PEEK", 4) == 0 && copy[4] != '\0' && copy[5] == ' ';
    });
}
