/*
 * Turns the SALVO_ environment variables into a Settings value, or into one message that names the
 * variable, its value and what is wrong with it. Reading starts from the defaults, goes variable
 * by variable and stops at the first fault, so after a refusal the settings are only partly filled
 * and should not be used. An unset variable and an empty one mean the same throughout. Small
 * parsers below judge the text and give a bare fault, and settingFault puts the name and value
 * before it.
 */
#include "platform/settings.h"

#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/formatted.h"
#include "screen/translation.h"

namespace platform {
namespace {

std::string valueOf(EnvironmentLookup lookup, const char* name) {
    const char* value = lookup(name);
    // Null means unset; making it empty here spares the callers a second case.
    return value ? std::string(value) : std::string();
}

// Decimal digits only: no sign, no spaces, no base prefix.
bool parseWholeNumber(const std::string& text, std::uint64_t largest, std::uint64_t& number) {
    if (text.empty()) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Asks whether value * 10 + digit would pass the largest without computing it, so nothing
        // overflows even at UINT64_MAX. With 65535 and 6553 read so far, a 5 passes, but a 6 is
        // refused as 6553 > (65535 - 6) / 10 = 6552. The digit is compared first because largest -
        // digit would wrap below zero when, say, the largest is 3 and the digit 7.
        if (digit > largest || value > (largest - digit) / 10) return false;
        value = value * 10 + digit;
    }
    // Written only on success; a refused text leaves the caller's number as it was. Leading zeros
    // are accepted, so "007" gives 7.
    number = value;
    return true;
}

bool parsePortNumber(const std::string& text, int& port) {
    std::uint64_t value = 0;
    // The parser has no lower limit, so port 0 is refused here.
    if (!parseWholeNumber(text, 65535, value) || value < 1) return false;
    port = static_cast<int>(value);
    return true;
}

const std::string kComputerWord = "computer";

// "computer" or "computer:LEVEL"; anything else is not meant as a computer.
bool meansComputer(const std::string& value) {
    // The colon belongs to the prefix: "computers" does not match, and parsePort takes it as a
    // device path.
    return value == kComputerWord || value.rfind(kComputerWord + ":", 0) == 0;
}

bool parseComputerLevel(const std::string& value, int& level, std::string& fault) {
    // The bare word means the strongest level.
    if (value == kComputerWord) {
        level = kStrongestComputerLevel;
        return true;
    }
    // Callers have checked meansComputer, so a colon follows the word and the start of the cut is
    // within the text. "computer:" leaves an empty level, which is refused below.
    const std::string text = value.substr(kComputerWord.size() + 1);
    std::uint64_t number = 0;
    // The length check refuses "02", which would otherwise parse as 2.
    if (!parseWholeNumber(text, kStrongestComputerLevel, number) || text.size() != 1 ||
        number < kWeakestComputerLevel) {
        fault = trUtf8("the computer's level must be 1, 2 or 3");
        return false;
    }
    level = static_cast<int>(number);
    return true;
}

// "HOST:PORT", HOST possibly an IPv6 address in brackets.
bool splitHostPort(const std::string& text, std::string& host, std::string& portText,
                   std::string& fault) {
    if (!text.empty() && text[0] == '[') {
        std::size_t close = text.find(']');
        if (close == std::string::npos) {
            fault = trUtf8("an IPv6 host needs its closing ']'");
            return false;
        }
        // For "[::1]:5000" the bracket closes at 4, so the host is "::1" and the port text starts
        // at 6.
        host = text.substr(1, close - 1);
        // The length is checked before the character, since the bracket may be the last one.
        if (close + 1 >= text.size() || text[close + 1] != ':') {
            fault = trUtf8("expected ':PORT' after the host");
            return false;
        }
        portText = text.substr(close + 2);
    } else {
        // The last colon parts host and port. "::1:5000" would leave "::1" as the host, where it
        // is unclear which colon begins the port, so a colon left in the host is refused.
        std::size_t colon = text.rfind(':');
        if (colon == std::string::npos) {
            fault = trUtf8("expected HOST:PORT");
            return false;
        }
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
        if (host.find(':') != std::string::npos) {
            fault = trUtf8("an IPv6 host must be written in brackets, as [::1]");
            return false;
        }
    }
    // Catches both ":5000" and "[]:5000". An empty port is not refused here but by
    // parsePortNumber.
    if (host.empty()) {
        fault = trUtf8("the host is empty");
        return false;
    }
    return true;
}

bool parsePort(const std::string& value, Settings& settings, std::string& fault) {
    const std::string connectPrefix = "tcp:";
    const std::string listenPrefix = "tcp-listen:";
    const std::string inheritedPrefix = "inherited:";
    std::string host;
    std::string portText;
    // The known forms are tried first and whatever matches none of them is a device path. The
    // order of the two tcp forms does not matter, as "tcp:" is no prefix of "tcp-listen:".
    if (meansComputer(value)) {
        settings.portKind = PortKind::Computer;
        return parseComputerLevel(value, settings.opponentLevel, fault);
    }
    if (value.rfind(inheritedPrefix, 0) == 0) {
        settings.portKind = PortKind::Inherited;
        std::uint64_t fd = 0;
        // The limit of INT_MAX makes the cast to int below exact.
        if (!parseWholeNumber(value.substr(inheritedPrefix.size()), INT_MAX, fd)) {
            // TRANSLATORS: "inherited:FD" is the setting's value as written.
            fault = trUtf8("expected inherited:FD, FD the number of an open socket");
            return false;
        }
        settings.inheritedFd = static_cast<int>(fd);
        return true;
    }
    if (value.rfind(listenPrefix, 0) == 0) {
        std::string rest = value.substr(listenPrefix.size());
        settings.portKind = PortKind::Tcp;
        settings.tcp.role = TcpRole::Listen;
        // A port alone listens on this machine's loopback address; to be reached from elsewhere,
        // the value must name a host.
        if (rest.find(':') == std::string::npos) {
            host = "127.0.0.1";
            portText = rest;
        } else if (!splitHostPort(rest, host, portText, fault)) {
            return false;
        }
    } else if (value.rfind(connectPrefix, 0) == 0) {
        settings.portKind = PortKind::Tcp;
        settings.tcp.role = TcpRole::Connect;
        if (!splitHostPort(value.substr(connectPrefix.size()), host, portText, fault)) {
            return false;
        }
    } else {
        settings.portKind = PortKind::Device;
        settings.devicePath = value;
        return true;
    }
    // Reached by both tcp forms, which have left their text in host and portText.
    if (!parsePortNumber(portText, settings.tcp.port)) {
        fault = trUtf8("the port must be a number from 1 to 65535");
        return false;
    }
    settings.tcp.host = host;
    return true;
}

// A cut never splits a UTF-8 sequence, so the message stays valid text.
std::string shortened(const std::string& value) {
    if (value.size() <= kQuotedValueChars) return value;
    std::size_t cut = kQuotedValueChars;
    // UTF-8 bytes after the first of a character look like 10xxxxxx. If the first byte to be
    // dropped is one of them, the cut moves back to where that character starts: between C3 and A9
    // it steps back one, and both bytes go.
    const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    while (cut > 0 && continuation(value[cut])) --cut;
    return value.substr(0, cut) + "...";
}

bool parseVideoMode(const std::string& value, VideoMode& mode) {
    // Unset means a window. A word that is not known leaves mode unchanged.
    if (value.empty() || value == "window") {
        mode = VideoMode::Window;
    } else if (value == "headless") {
        mode = VideoMode::Headless;
    } else {
        return false;
    }
    return true;
}

// A refusal that names the words a setting takes; the words are its values
// as written, never translated.
std::string mustBeOneOf(const char* first, const char* second) {
    return formatted(trUtf8("must be '%s' or '%s'"), first, second);
}

std::string mustBeOneOf(const char* first, const char* second, const char* third) {
    return formatted(trUtf8("must be '%s', '%s' or '%s'"), first, second, third);
}

// The settings of a computer player: who plays, at what pace, from what seed.
bool readPlayer(EnvironmentLookup lookup, Settings& settings, std::string& error) {
    const std::string player = valueOf(lookup, "SALVO_PLAYER");
    std::string fault;
    if (player.empty() || player == "person") {
        settings.player = PlayerKind::Person;
    } else if (meansComputer(player)) {
        settings.player = PlayerKind::Computer;
        // This level is for the station's own player; the one that parsePort reads from SALVO_PORT
        // goes to opponentLevel.
        if (!parseComputerLevel(player, settings.computerLevel, fault)) {
            error = settingFault("SALVO_PLAYER", player, fault);
            return false;
        }
    } else {
        // TRANSLATORS: the quoted words are the setting's values as written.
        fault = trUtf8("must be 'person', 'computer' or 'computer:LEVEL', LEVEL 1, 2 or 3");
        error = settingFault("SALVO_PLAYER", player, fault);
        return false;
    }

    const std::string pace = valueOf(lookup, "SALVO_PACE");
    // When unset, the pace keeps the default that Settings started with; the seed below does the
    // same.
    if (!pace.empty()) {
        std::uint64_t paceMs = 0;
        if (!parseWholeNumber(pace, kLongestPaceMs, paceMs)) {
            error = settingFault(
                "SALVO_PACE", pace,
                formatted(trUtf8("must be a whole number of milliseconds from 0 to %d"),
                          kLongestPaceMs));
            return false;
        }
        settings.paceMs = static_cast<int>(paceMs);
    }

    const std::string seed = valueOf(lookup, "SALVO_SEED");
    if (!seed.empty()) {
        std::uint64_t number = 0;
        // The full 64-bit range is allowed, so the largest value goes into the message as text and
        // not through a number's conversion.
        if (!parseWholeNumber(seed, UINT64_MAX, number)) {
            error = settingFault("SALVO_SEED", seed,
                                 formatted(trUtf8("must be a whole number from 0 to %s"),
                                           std::to_string(UINT64_MAX).c_str()));
            return false;
        }
        settings.seed = number;
    }
    return true;
}

}  // namespace

VideoMode intendedVideoMode(EnvironmentLookup lookup) {
    VideoMode mode = VideoMode::Headless;
    // A value that cannot be read counts as headless here and gives no message; readSettings is
    // what refuses it.
    return parseVideoMode(valueOf(lookup, "SALVO_VIDEO"), mode) ? mode : VideoMode::Headless;
}

std::string settingFault(const char* name, const std::string& value, const std::string& fault) {
    // For example "SALVO_PORT=tcp:5000: expected HOST:PORT". A long value is cut, so the message
    // stays short.
    return std::string(name) + "=" + shortened(value) + ": " + fault;
}

namespace {

// A setting that takes one of a few words; unset, the first. A refusal
// names them all.
template <typename Value, std::size_t kCount>
bool readWord(EnvironmentLookup lookup, const char* name,
              const std::pair<const char*, Value> (&words)[kCount], Value& value,
              std::string& error) {
    const std::string given = valueOf(lookup, name);
    if (given.empty()) {
        // The first entry of a table is its default, so reordering a table changes what an unset
        // variable means.
        value = words[0].second;
        return true;
    }
    for (const auto& [word, meaning] : words) {
        if (given == word) {
            value = meaning;
            return true;
        }
    }
    static_assert(kCount == 2 || kCount == 3, "a refusal names two or three words");
    // Decided at compile time, so that words[2] is never compiled for a table of two.
    if constexpr (kCount == 2) {
        error = settingFault(name, given, mustBeOneOf(words[0].first, words[1].first));
    } else {
        error =
            settingFault(name, given, mustBeOneOf(words[0].first, words[1].first, words[2].first));
    }
    return false;
}

}  // namespace

bool readSettings(EnvironmentLookup lookup, Settings& settings, std::string& error) {
    // Starts afresh, so nothing from an earlier reading stays behind.
    settings = Settings{};
    std::string port = valueOf(lookup, "SALVO_PORT");
    if (port.empty()) port = kDefaultPort;
    // Keeps the text as given, or the default, beside the parsed parts.
    settings.portValue = port;
    std::string fault;
    if (!parsePort(port, settings, fault)) {
        error = settingFault("SALVO_PORT", port, fault);
        return false;
    }

    const std::string video = valueOf(lookup, "SALVO_VIDEO");
    if (!parseVideoMode(video, settings.video)) {
        error = settingFault("SALVO_VIDEO", video, mustBeOneOf("window", "headless"));
        return false;
    }

    // To add a word, add a pair here. The table's size is deduced, but a fourth word would stop at
    // the static_assert in readWord until the refusal can name it.
    constexpr std::pair<const char*, WindowPlace> kPlaces[] = {{"centre", WindowPlace::Centre},
                                                               {"left", WindowPlace::LeftHalf},
                                                               {"right", WindowPlace::RightHalf}};
    if (!readWord(lookup, "SALVO_WINDOW", kPlaces, settings.windowPlace, error)) return false;

    constexpr std::pair<const char*, Sound> kSounds[] = {{"on", Sound::On}, {"off", Sound::Muted}};
    if (!readWord(lookup, "SALVO_SOUND", kSounds, settings.sound, error)) return false;

    constexpr std::pair<const char*, Protocol> kProtocols[] = {{"salvo", Protocol::Salvo},
                                                               {"design", Protocol::Design}};
    if (!readWord(lookup, "SALVO_PROTOCOL", kProtocols, settings.protocol, error)) return false;

    constexpr std::pair<const char*, ::Look> kLooks[] = {{"salvo", ::Look::Salvo},
                                                         {"design", ::Look::Design}};
    if (!readWord(lookup, "SALVO_LOOK", kLooks, settings.look, error)) return false;

    constexpr std::pair<const char*, ScoreKeeping> kScores[] = {{"on", ScoreKeeping::Kept},
                                                                {"off", ScoreKeeping::Off}};
    if (!readWord(lookup, "SALVO_SCORES", kScores, settings.scores, error)) return false;

    // The paths are taken as they stand, and empty means that none was given. Whether a file may
    // be written there is not looked at here.
    settings.screenshotPath = valueOf(lookup, "SALVO_SCREENSHOT");
    settings.transcriptPath = valueOf(lookup, "SALVO_TRANSCRIPT");
    return readPlayer(lookup, settings, error);
}

}  // namespace platform
