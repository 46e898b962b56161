#pragma once
// Every text, byte and mark that goes between two stations, defined here
// and nowhere else. The senders build their texts from these constants, the
// dispatcher and asking again look for these keywords, and so does the fuzz
// targets' check of what a station sends. kFrames lists every frame once
// more as a table, for what looks at the line from outside:
// tests/catalogue_test.cpp holds the fuzz dictionary, docs/protocol.md and
// the readers of the line to it, and finds any text of the line that a
// source of the game writes itself instead of taking it from here.
//
// Framing (link/framing.cpp): a plain frame is TEXT#TEXT#*, sent once; an
// acknowledged frame is TEXT#TEXT#$, sent again until the receiver's '&'
// comes back. Raw bytes go one at a time, without framing, and are all
// below 16, so they are never taken for a mark or a text byte.
//
// Texts are formats for snprintf where they have fields; the format of a
// text begins with the keyword its receiver looks for (checked below).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "screen/text_cut.h"
#include "screen/translation.h"

// --- Marks -------------------------------------------------------------------

// '#', after each of the two copies of a text: the byte at which the screen
// ends a text it shows, so that a received frame shows as its first copy.
inline constexpr char kSeparator = kShownTextEnd;
inline constexpr char kPlainEnd = '*';               // ends a plain frame
inline constexpr char kAcknowledgedEnd = '$';        // ends a frame that asks for an '&'
inline constexpr char kAcknowledgement = '&';        // raw: the receiver's answer to a '$'
inline constexpr int kAcknowledgementDelayMs = 500;  // from the '$' read to the '&' sent
// The framing escapes nothing, so no text may hold these. A '#' in a text
// only ends it early for the receiver, which shows a text up to its first '#'.
inline constexpr char kReservedInTexts[] = "*$&";

// Fields: a cell travels as its column letter ('A' + x) and row digit ('0' + y).
inline constexpr char kFirstColumnLetter = 'A';
inline constexpr char kFirstRowDigit = '0';

// --- The game's own frames ----------------------------------------------------
// Every station speaks these. The dispatcher (game/dispatcher.cpp) finds a
// keyword anywhere in a received frame, in this order: MENSAGE, READY, ESC,
// END, COMP, AFUN, PEEK, TIRO; so a chat line is only ever a chat line.

// READY or READY <claim 1|2> <token> <heard 0|1>[ <word>]...: plain; each station once its
// fleet is placed, again after 1, 2, 4, 8, 8... s until the other's READY came (a bare READY
// comes only from a station that knows no claims); answered by our READY while <heard> is 0.
// The words (kReadyWords) are what the station offers besides the game's own frames.
inline constexpr char kReadyKeyword[] = "READY";
inline constexpr char kReadyKeywordAndBlank[] = "READY ";
inline constexpr char kReadyFormat[] = "READY %d %u %d%s";  // claim, token, heard, " <word>"...
// ESC: plain; a station whose player gives up (Escape, or the window closed); no answer, the
// receiver shows that the other player gave up and ends after Enter.
inline constexpr char kGiveUpText[] = "ESC";
// END: acknowledged (at most 3 rounds); the station whose fleet is sunk; the receiver has won.
inline constexpr char kEndText[] = "END";
// TIRO<column letter><row digit>: plain; the shooter, three times a half-turn; answered at
// once by the shot result, a raw byte: 9 (water), 12 (a ship) or the cell as it stands.
inline constexpr char kShotKeyword[] = "TIRO";
inline constexpr char kShotFormat[] = "TIRO%c%c";
// COMP Acertou num barco de <size> canos.: plain; the station shot at, after the result of a
// shot that hit a ship still afloat, past the 150 ms of its fanfare; no answer.
inline constexpr char kHitReportKeyword[] = "COMP";
inline constexpr char kHitReportFormat[] = "COMP Acertou num barco de %c canos.";  // '0' + size
// AFUN Afundou um barco de <size> canos.: plain; as COMP, for a shot that sank the ship.
inline constexpr char kSunkReportKeyword[] = "AFUN";
inline constexpr char kSunkReportFormat[] = "AFUN Afundou um barco de %c canos.";  // '0' + size
// What a report shows starts this far into its keyword: past it and the character after it.
inline constexpr std::size_t kReportTextOffset = 5;
// Both reports name the ship's size right after these words.
inline constexpr char kReportSizeWords[] = "barco de ";
// What each report shows, as a format of the player's language (the
// catalogues translate these; the line always carries the words above).
inline constexpr char kHitReportShownFormat[] = N_("Acertou num barco de %c canos.");
inline constexpr char kSunkReportShownFormat[] = N_("Afundou um barco de %c canos.");
// COMP  Erro de Stack no outro computador. finalize.: plain; a station whose ship walk ran
// out of stack, as it ends; read as a hit report (its shown text keeps one blank).
inline constexpr char kStackErrorText[] = "COMP  Erro de Stack no outro computador. finalize.";
// MENSAGE <line>: plain; a station whose player typed a chat line (at most 55 characters, no
// '*', '$', '&', cut at a '#'); no answer.
inline constexpr char kChatKeyword[] = "MENSAGE";
inline constexpr char kChatPrefix[] = "MENSAGE ";
inline constexpr char kChatFormat[] = "MENSAGE %s";
// PEEK<column letter>: acknowledged; the shooter, once a game after its second shot, for
// columns A to J in turn; answered by ten raw bytes, the column's cells from row 0, each
// after a pause of kPeekPaceMs (the first after the '&').
inline constexpr char kPeekKeyword[] = "PEEK";
inline constexpr char kPeekFormat[] = "PEEK%c";
inline constexpr int kPeekPaceMs = 25;
// ########: plain; each station, over and over, until it hears the other at start-up.
inline constexpr char kSyncText[] = "########";
// ###########: plain; each station once, as it leaves the synchronisation.
inline constexpr char kSyncCloseText[] = "###########";
// What a station must hear to know that the other is there: both frames hold it.
inline constexpr char kSyncHeard[] = "###";

// --- The words of READY ---------------------------------------------------------
// Each word offers one thing that two salvo stations add to the game, and
// each is agreed by itself: it counts once both stations' READYs carry it.

// Asking again for what the line lost (below).
inline constexpr char kAskAgainWord[] = "AGAIN1";
// The game ends with the last segment: the station whose fleet the shot
// sank sends END at once, without waiting for the rest of the half-turn's
// shots, and the shooter, once it has the answer to a shot that sank a
// ship, says so with VISTO when it asks again. Adds no frame of its own.
inline constexpr char kLastShotWord[] = "FIM1";
// After the game (below): the reveal of the fleets, a new game on both
// players' wish, the departure. Agreed only together with asking again,
// whose way of taking frames it shares.
inline constexpr char kAfterGameWord[] = "DEPOIS1";
// A check on each text of asking again and of the after-game (below): a
// text damaged alike in both of its copies, which two copies alike cannot
// tell, is refused and asked for again. Adds no frame of its own.
inline constexpr char kTextCheckWord[] = "SOMA1";
// Who plays the station: a person, or the computer at level 1, 2 or 3. A
// station offers one of them; one that offers none counts as a person.
// Add no frame of their own.
inline constexpr char kPlayedByPersonWord[] = "PESSOA";
inline constexpr char kPlayedByComputer1Word[] = "CPU1";
inline constexpr char kPlayedByComputer2Word[] = "CPU2";
inline constexpr char kPlayedByComputer3Word[] = "CPU3";

// The words a READY may carry after its fields, each after a blank, in the
// order a station sends them; ReadyWord names each by its place here.
inline constexpr std::string_view kReadyWords[] = {
    kAskAgainWord,       kLastShotWord,          kAfterGameWord,         kTextCheckWord,
    kPlayedByPersonWord, kPlayedByComputer1Word, kPlayedByComputer2Word, kPlayedByComputer3Word};
enum class ReadyWord : std::uint8_t {
    AskAgain,
    LastShotEnds,
    AfterGame,
    TextCheck,
    PlayedByPerson,
    PlayedByComputer1,
    PlayedByComputer2,
    PlayedByComputer3,
};
inline constexpr std::size_t kReadyWordCount = std::size(kReadyWords);

// --- Asking again -------------------------------------------------------------
// Only between two stations whose READY words agree (asking_again/): each
// text is a plain frame, taken only when both its copies came alike, and a
// request is sent again after a silence.
// TIRO<column letter><row digit> <number>: the shooter, numbered from 1 in the game; answered
// by ALVO, the same answer again for a repeat; asked again after 500 ms of silence, each
// silence half as long again up to 3 s, until the answer comes; a winner that missed END gets
// END for it.
inline constexpr char kNumberedShotFormat[] = "TIRO%c%c %u";
// ALVO <number> <cell> -|C<size>|A<size>: the station shot at; the cell and the report
// (C: hit, afloat; A: sunk) travel together; no answer.
inline constexpr char kShotAnswerKeyword[] = "ALVO";
inline constexpr char kShotAnswerFormat[] = "ALVO %u %u -";
inline constexpr char kShotAnswerReportFormat[] = "ALVO %u %u %c%d";
// VISTO <number>: the shooter, after the third answer of its half-turn, after an answer
// that sank a ship where the last segment ends the game, and to an ALVO it already has; no
// answer (a defeated station sends its last ALVO again until it comes, before END).
inline constexpr char kSeenKeyword[] = "VISTO";
inline constexpr char kSeenFormat[] = "VISTO %u";
// <number> MENSAGE <line>: a chat line, numbered from 1; answered by LIDO; sent again after
// 500 ms, growing to 3 s, until LIDO comes (four wait at most). A station that knows only the
// game's frames reads it as chat.
inline constexpr char kNumberedChatFormat[] = "%u MENSAGE %s";
// LIDO <number>: the chat line has been shown (or was shown before); no answer.
inline constexpr char kChatReadKeyword[] = "LIDO";
inline constexpr char kChatReadFormat[] = "LIDO %u";
// PEEK<column letter> 1: a peek column asked for as a frame; answered by COLUNA after 750 ms;
// asked again after 1.5 s, growing to 3 s, until the column comes.
inline constexpr char kColumnRequestFormat[] = "PEEK%c 1";
// COLUNA <column letter> <ten hex digits>: the column's cells from row 0; no answer.
inline constexpr char kColumnKeyword[] = "COLUNA";
inline constexpr char kColumnFormat[] = "COLUNA %c %s";

// --- The text check ---------------------------------------------------------------
// Only between two stations whose READY words agree on kTextCheckWord: each
// text of asking again and of the after-game goes with a check behind it,
// " ~" and two lowercase letters (link/text_check.h), in both copies:
// "TIROA0 1 ~eq". The receiver takes a copy only when its check holds, and
// takes the text without it. With the letters for v = the sum of i * byte i
// over the text's bytes from i = 1, modulo 673, the first letter is
// 'a' + v / 26 and the second 'a' + v % 26: any one byte changed changes v.
inline constexpr char kTextCheckMark[] = " ~";
inline constexpr unsigned kTextCheckModulus = 673;
inline constexpr char kTextCheckFirstLetter = 'a';
inline constexpr unsigned kTextCheckLetters = 26;
inline constexpr std::size_t kTextCheckSize = 4;  // the mark and two letters

// --- After the game ------------------------------------------------------------
// Only between two stations whose READY words agree on the after-game word
// and on asking again: each text is a plain frame, taken only when both its
// copies came alike. <game> is the game's number since the program started,
// from 1, the same at both stations; a frame of a game before the current
// one is answered as below and acts on nothing else. None holds a keyword of
// the game's own frames, so a station that knows only those passes over it.
// FROTA <game> <cells>: each station once its game has ended by a sunk fleet or a give-up:
// the segments of its own fleet, each as its column letter and row digit (none to 25 of
// them); sent again after 500 ms of silence, each silence half as long again up to 3 s, until
// RECEBI comes.
inline constexpr char kRevealKeyword[] = "FROTA";
inline constexpr char kRevealFormat[] = "FROTA %u %s";
// RECEBI <game>: the fleet came (or came before), to each FROTA; no answer.
inline constexpr char kRevealReceivedKeyword[] = "RECEBI";
inline constexpr char kRevealReceivedFormat[] = "RECEBI %u";
// NOVO <game> <started 0|1>: the player pressed N while the end of game <game> waited for
// Enter: he wants a new game. Sent again after 500 ms, growing by half to 3 s, until the
// other station's NOVO or ADEUS comes; once each station has the other's, both start game
// <game> + 1. A station that has started it already answers a NOVO <game> 0 with NOVO <game>
// 1, and a NOVO 1 gets no answer.
inline constexpr char kNewGameKeyword[] = "NOVO";
inline constexpr char kNewGameFormat[] = "NOVO %u %d";
// ADEUS <game>: the player left (Enter at the end, a give-up by closing the window): three
// times, 100 ms apart, as the station ends; no answer.
inline constexpr char kDepartureKeyword[] = "ADEUS";
inline constexpr char kDepartureFormat[] = "ADEUS %u";

// --- The table -------------------------------------------------------------------

enum class Framing : std::uint8_t { Plain, Acknowledged, Raw };
// What takes it on the receiving side.
enum class ReadBy : std::uint8_t {
    Dispatcher,       // the keyword search of every wait for a key
    Synchronisation,  // the start-up loop; the dispatcher passes over it
    Waiter,           // the sender itself, in its wait for an answer
    AskingAgain,      // the extension, before the dispatcher
    AfterGame,        // the after-game, before the dispatcher and at the end of a game
};
// Who may send it: every station, or a salvo station: its READY with words, and the frames
// of asking again, or of the after-game, once both have offered them.
enum class Dialect : std::uint8_t { Game, AskingAgain, AfterGame };

struct FrameKind {
    std::string_view name;     // what the documentation and the fuzz dictionary call it
    std::string_view keyword;  // what the receiver looks for; empty for raw bytes
    std::string_view text;     // the text, or its format; empty for raw bytes
    std::string_view example;  // as a station sends it: the text, or the raw bytes
    Framing framing;
    ReadBy readBy;
    Dialect dialect;
};

inline constexpr FrameKind kFrames[] = {
    {"ready", kReadyKeyword, kReadyKeyword, "READY", Framing::Plain, ReadBy::Dispatcher,
     Dialect::Game},
    {"ready-with-claims", kReadyKeyword, kReadyFormat, "READY 1 5 0", Framing::Plain,
     ReadBy::Dispatcher, Dialect::Game},
    {"give-up", kGiveUpText, kGiveUpText, "ESC", Framing::Plain, ReadBy::Dispatcher, Dialect::Game},
    {"end", kEndText, kEndText, "END", Framing::Acknowledged, ReadBy::Dispatcher, Dialect::Game},
    {"shot", kShotKeyword, kShotFormat, "TIROA0", Framing::Plain, ReadBy::Dispatcher,
     Dialect::Game},
    // The shot result: one cell value, at once from the TIRO branch: 9 for water (the cell
    // becomes 14), 12 for a ship (it becomes 8), or the cell as it stands; 1 for a cell off
    // the board. Taken by the shooter as the next byte below 16 on the line.
    {"shot-result", "", "", "\x09", Framing::Raw, ReadBy::Waiter, Dialect::Game},
    {"hit-report", kHitReportKeyword, kHitReportFormat, "COMP Acertou num barco de 3 canos.",
     Framing::Plain, ReadBy::Dispatcher, Dialect::Game},
    {"sunk-report", kSunkReportKeyword, kSunkReportFormat, "AFUN Afundou um barco de 1 canos.",
     Framing::Plain, ReadBy::Dispatcher, Dialect::Game},
    {"stack-error", kHitReportKeyword, kStackErrorText, kStackErrorText, Framing::Plain,
     ReadBy::Dispatcher, Dialect::Game},
    {"chat", kChatKeyword, kChatFormat, "MENSAGE ola", Framing::Plain, ReadBy::Dispatcher,
     Dialect::Game},
    {"peek-request", kPeekKeyword, kPeekFormat, "PEEKA", Framing::Acknowledged, ReadBy::Dispatcher,
     Dialect::Game},
    // The peek answer: ten cell values of the column asked for, row 0 first, each after
    // kPeekPaceMs; a column off the board answers as water. Taken by the peeking station.
    {"peek-answer", "", "", "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01", Framing::Raw,
     ReadBy::Waiter, Dialect::Game},
    {"sync", kSyncHeard, kSyncText, kSyncText, Framing::Plain, ReadBy::Synchronisation,
     Dialect::Game},
    {"sync-close", kSyncHeard, kSyncCloseText, kSyncCloseText, Framing::Plain,
     ReadBy::Synchronisation, Dialect::Game},
    // The acknowledgement: '&', kAcknowledgementDelayMs after the '$' of a frame came, before
    // the frame is acted on; taken by the sender's wait, which sends the frame again after
    // 255 reads without it.
    {"acknowledgement", "", "", "&", Framing::Raw, ReadBy::Waiter, Dialect::Game},

    {"ready-with-words", kReadyKeyword, kReadyFormat, "READY 1 5 1 AGAIN1 FIM1", Framing::Plain,
     ReadBy::Dispatcher, Dialect::AskingAgain},
    {"numbered-shot", kShotKeyword, kNumberedShotFormat, "TIROA0 1", Framing::Plain,
     ReadBy::AskingAgain, Dialect::AskingAgain},
    {"shot-answer", kShotAnswerKeyword, kShotAnswerFormat, "ALVO 2 9 -", Framing::Plain,
     ReadBy::AskingAgain, Dialect::AskingAgain},
    {"shot-answer-with-report", kShotAnswerKeyword, kShotAnswerReportFormat, "ALVO 1 12 C5",
     Framing::Plain, ReadBy::AskingAgain, Dialect::AskingAgain},
    {"seen", kSeenKeyword, kSeenFormat, "VISTO 3", Framing::Plain, ReadBy::AskingAgain,
     Dialect::AskingAgain},
    {"numbered-chat", kChatKeyword, kNumberedChatFormat, "1 MENSAGE ola", Framing::Plain,
     ReadBy::AskingAgain, Dialect::AskingAgain},
    {"chat-read", kChatReadKeyword, kChatReadFormat, "LIDO 1", Framing::Plain, ReadBy::AskingAgain,
     Dialect::AskingAgain},
    {"column-request", kPeekKeyword, kColumnRequestFormat, "PEEKA 1", Framing::Plain,
     ReadBy::AskingAgain, Dialect::AskingAgain},
    {"column", kColumnKeyword, kColumnFormat, "COLUNA A 1c1c1e8e11", Framing::Plain,
     ReadBy::AskingAgain, Dialect::AskingAgain},

    {"reveal", kRevealKeyword, kRevealFormat,
     "FROTA 1 A0B0C0D0E0G0H0I0J0A2B2C2E2F2G2I2J2A4B4D4E4G4I4A6C6", Framing::Plain,
     ReadBy::AfterGame, Dialect::AfterGame},
    {"reveal-received", kRevealReceivedKeyword, kRevealReceivedFormat, "RECEBI 1", Framing::Plain,
     ReadBy::AfterGame, Dialect::AfterGame},
    {"new-game", kNewGameKeyword, kNewGameFormat, "NOVO 1 0", Framing::Plain, ReadBy::AfterGame,
     Dialect::AfterGame},
    {"departure", kDepartureKeyword, kDepartureFormat, "ADEUS 1", Framing::Plain, ReadBy::AfterGame,
     Dialect::AfterGame},
};

// The length of a text constant, without its terminating zero.
template <std::size_t N>
constexpr std::size_t lengthOf(const char (&)[N]) {
    return N - 1;
}

// --- Checks --------------------------------------------------------------------

namespace catalogue_checks {

// A text begins with its keyword; a numbered chat line holds it behind
// its number, so that a station that knows only the game's frames reads
// it as chat.
constexpr bool keywordLeads(const FrameKind& kind) {
    std::string_view text = kind.text;
    if (text.substr(0, 3) == "%u ") text.remove_prefix(3);
    return !kind.keyword.empty() && text.substr(0, kind.keyword.size()) == kind.keyword;
}

constexpr bool wellFormed(const FrameKind& kind) {
    if (kind.framing == Framing::Raw) return kind.keyword.empty() && kind.text.empty();
    return keywordLeads(kind) &&
           kind.text.find_first_of(kReservedInTexts) == std::string_view::npos;
}

constexpr bool allWellFormed() {
    for (const FrameKind& kind : kFrames) {
        if (!wellFormed(kind)) return false;
    }
    return true;
}

// A READY word is read as a word of capitals and digits; and since a
// station finds a keyword anywhere in a frame, a word that held one would
// make a READY read as another frame at a station that knows no words.
// Searched by hand: the library's search compares pointers with null,
// which a constant expression of the sanitizer build may not do.
constexpr bool holds(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; i < part.size() && same; ++i) same = text[at + i] == part[i];
        if (same) return true;
    }
    return false;
}

constexpr bool readyWordFits(std::string_view word) {
    if (word.empty()) return false;
    for (const char c : word) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    for (const FrameKind& kind : kFrames) {
        if (!kind.keyword.empty() && holds(word, kind.keyword)) {
            return false;
        }
    }
    return true;
}

constexpr bool allReadyWordsFit() {
    for (std::size_t i = 0; i < kReadyWordCount; ++i) {
        if (!readyWordFits(kReadyWords[i])) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (kReadyWords[i] == kReadyWords[j]) return false;
        }
    }
    return true;
}

// A station that knows only the game's frames finds their keywords
// anywhere in a frame: a text of the after-game must hold none of them, in
// its format or in a text as it travels.
constexpr bool holdsAGameKeyword(std::string_view text) {
    for (const FrameKind& kind : kFrames) {
        if (kind.dialect == Dialect::Game && !kind.keyword.empty() && holds(text, kind.keyword)) {
            return true;
        }
    }
    return false;
}

constexpr bool afterGameTextsPassUnread() {
    for (const FrameKind& kind : kFrames) {
        if (kind.dialect != Dialect::AfterGame) continue;
        if (holdsAGameKeyword(kind.text) || holdsAGameKeyword(kind.example)) return false;
    }
    return true;
}

// The check's characters hold no mark, and no keyword holds one of them,
// so that a check never makes a keyword nor ends a text; the modulus is a
// prime above every byte's change and every weight a text of the line
// has, and its values fit two letters.
constexpr bool isCheckCharacter(char c) {
    return c == kTextCheckMark[0] || c == kTextCheckMark[1] ||
           (c >= kTextCheckFirstLetter &&
            c < static_cast<char>(kTextCheckFirstLetter + kTextCheckLetters));
}

constexpr bool isPrime(unsigned n) {
    if (n < 2) return false;
    for (unsigned d = 2; d * d <= n; ++d) {
        if (n % d == 0) return false;
    }
    return true;
}

constexpr bool textCheckFits() {
    if (lengthOf(kTextCheckMark) + 2 != kTextCheckSize) return false;
    if (!isPrime(kTextCheckModulus) || kTextCheckModulus <= 256) return false;
    if (kTextCheckModulus > kTextCheckLetters * kTextCheckLetters) return false;
    for (const char mark : {kSeparator, kPlainEnd, kAcknowledgedEnd, kAcknowledgement}) {
        if (isCheckCharacter(mark)) return false;
    }
    for (const FrameKind& kind : kFrames) {
        for (const char c : kind.keyword) {
            if (isCheckCharacter(c)) return false;
        }
    }
    return true;
}

}  // namespace catalogue_checks

static_assert(catalogue_checks::allWellFormed(),
              "every text begins with its keyword and holds no reserved mark");
static_assert(catalogue_checks::allReadyWordsFit(),
              "every READY word is of capitals and digits, its own, and holds no keyword");
static_assert(catalogue_checks::afterGameTextsPassUnread(),
              "no text of the after-game holds a keyword of the game's own frames");
static_assert(catalogue_checks::textCheckFits(),
              "the text check holds no mark, makes no keyword and catches every byte changed");
static_assert(
    kReadyWords[static_cast<std::size_t>(ReadyWord::AskAgain)] == kAskAgainWord &&
    kReadyWords[static_cast<std::size_t>(ReadyWord::LastShotEnds)] == kLastShotWord &&
    kReadyWords[static_cast<std::size_t>(ReadyWord::AfterGame)] == kAfterGameWord &&
    kReadyWords[static_cast<std::size_t>(ReadyWord::TextCheck)] == kTextCheckWord &&
    kReadyWords[static_cast<std::size_t>(ReadyWord::PlayedByPerson)] == kPlayedByPersonWord &&
    kReadyWords[static_cast<std::size_t>(ReadyWord::PlayedByComputer1)] == kPlayedByComputer1Word &&
    kReadyWords[static_cast<std::size_t>(ReadyWord::PlayedByComputer2)] == kPlayedByComputer2Word &&
    kReadyWords[static_cast<std::size_t>(ReadyWord::PlayedByComputer3)] == kPlayedByComputer3Word);
static_assert(std::string_view(kReadyKeywordAndBlank).substr(0, lengthOf(kReadyKeyword)) ==
              kReadyKeyword);
static_assert(std::string_view(kChatPrefix).substr(0, lengthOf(kChatKeyword)) == kChatKeyword);
static_assert(std::string_view(kChatFormat).substr(0, lengthOf(kChatPrefix)) == kChatPrefix);
static_assert(kReportTextOffset == lengthOf(kHitReportKeyword) + 1 &&
              kReportTextOffset == lengthOf(kSunkReportKeyword) + 1);

static_assert(std::string_view(kHitReportFormat).substr(kReportTextOffset) ==
                  std::string_view(kHitReportShownFormat) &&
              std::string_view(kSunkReportFormat).substr(kReportTextOffset) ==
                  std::string_view(kSunkReportShownFormat));
