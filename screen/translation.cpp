/*
 * Turns source texts into the player's language and converts between screen bytes and UTF-8. A
 * screen text given to tr is widened to UTF-8, looked up through the installed translator,
 * narrowed back to screen bytes and remembered, so a repeat of it is answered from the map. The
 * translator and the map belong together: replacing one empties the other.
 */
#include "screen/translation.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "screen/screen_charset.h"
#include "screen/utf8.h"

namespace {

Translator installed = nullptr;
// Translations made so far, by their source text: each is converted once,
// and the pointer handed out stays valid. A text without one is kept as
// none, and handed back itself.
std::unordered_map<std::string, std::optional<std::string>> made;

// Counts the terminator, so a converted text holds at most 511 bytes; the rest is cut.
constexpr int kLongestTextBytes = 512;

// A letter the screen lacks, as the plain letter it carries.
char plainLetterFor(std::uint32_t codePoint) {
    struct Plain {
        std::uint32_t from;
        std::uint32_t to;
        char letter;
    };
    // Latin-1 and Latin Extended-A letters, by the letter they are built on.
    static constexpr Plain kPlain[] = {
        {0xC0, 0xC5, 'A'},      {0xC8, 0xCB, 'E'},     {0xCC, 0xCF, 'I'},     {0xD2, 0xD6, 'O'},
        {0xD9, 0xDC, 'U'},      {0xE0, 0xE5, 'a'},     {0xE8, 0xEB, 'e'},     {0xEC, 0xEF, 'i'},
        {0xF2, 0xF6, 'o'},      {0xF9, 0xFC, 'u'},     {0xC7, 0xC7, 'C'},     {0xE7, 0xE7, 'c'},
        {0xD1, 0xD1, 'N'},      {0xF1, 0xF1, 'n'},     {0xDF, 0xDF, 's'},     {0xFD, 0xFF, 'y'},
        {0x2018, 0x2019, '\''}, {0x201C, 0x201D, '"'}, {0x2013, 0x2014, '-'},
    };
    // The ranges include both ends: 0xEB lies in 0xE8 to 0xEB and gives 'e'.
    for (const Plain& plain : kPlain) {
        if (codePoint >= plain.from && codePoint <= plain.to) return plain.letter;
    }
    return '?';
}

}  // namespace

void setTranslator(Translator translator) {
    installed = translator;
    // This frees the strings tr has handed out, so pointers kept from before must not be used
    // afterwards.
    made.clear();
}

void utf8FromScreenText(const char* screenText, char* out, int size) {
    int length = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(screenText); *p; ++p) {
        char utf8[3];
        const int count = utf8OfScreenByte(*p, utf8);
        // One place stays free for the terminator: with size 4 and 2 bytes written, a two-byte
        // letter would need 4 of the 3 usable places, so the text ends before it.
        if (length + count > size - 1) break;  // never half a letter
        for (int i = 0; i < count; ++i) out[length++] = utf8[i];
    }
    if (size > 0) out[length] = '\0';
}

void screenTextFromUtf8(const char* utf8Text, char* out, int size) {
    int length = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8Text);
    while (*p && length < size - 1) {
        const std::uint32_t code = nextCodePoint(p);
        const int byte = screenByteFor(code);
        out[length++] = byte >= 0 ? static_cast<char>(byte) : plainLetterFor(code);
    }
    if (size > 0) out[length] = '\0';
}

const char* tr(const char* cp860Text) {
    if (installed == nullptr) return cp860Text;
    // The key is the text's content, not its address, so equal texts at different places share one
    // entry.
    const auto found = made.find(cp860Text);
    if (found != made.end()) return found->second ? found->second->c_str() : cp860Text;
    char source[kLongestTextBytes];
    utf8FromScreenText(cp860Text, source, sizeof source);
    const char* translated = installed(source);
    // Null, the same pointer or an equal text all count as untranslated; noting that spares the
    // translator a second lookup.
    if (translated == nullptr || translated == source || std::strcmp(translated, source) == 0) {
        made.emplace(cp860Text, std::nullopt);
        return cp860Text;
    }
    char shown[kLongestTextBytes];
    screenTextFromUtf8(translated, shown, sizeof shown);
    // The map's elements stay where they are when it grows, so this pointer outlives later
    // insertions.
    return made.emplace(cp860Text, std::string(shown)).first->second->c_str();
}

const char* trUtf8(const char* utf8Text) {
    if (installed == nullptr) return utf8Text;
    const char* translated = installed(utf8Text);
    return translated != nullptr ? translated : utf8Text;
}
