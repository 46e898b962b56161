// Writes the seed corpus of every fuzz target: the messages of the wire
// protocol as each phase meets them, whole, cut, repeated and out of turn.
//   fuzz_make_corpus <corpus directory>

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "after_game/frames.h"
#include "fuzz/harness.h"
#include "link/catalogue.h"
#include "testing/player_keys.h"

namespace {

const std::string& kEnter = kEnterKey;
const std::string& kEscape = kEscapeKey;
const std::string& kRight = kRightKey;
const std::string& kDown = kDownKey;
const std::string& kLeft = kLeftKey;
const std::string& kUp = kUpKey;

// Board bytes are selectors of cell values, as fillBoardFrom reads them.
constexpr char kWaterSelector = 0;
// An index into kCommonCells, which has CELL_HIT at 2 and CELL_WATER at 0; a change to that table
// changes these seeds.
constexpr char kHitSelector = 2;

// Frames and texts as the catalogue has them.
std::string plain(const std::string& text) {
    return text + kSeparator + text + kSeparator + kPlainEnd;
}
std::string acknowledged(const std::string& text) {
    return text + kSeparator + text + kSeparator + kAcknowledgedEnd;
}
const std::string kAck(1, kAcknowledgement);

// The attribute lets the compiler check the arguments against a constant format. A result longer
// than 299 characters is cut.
[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...) {
    char text[300];
    va_list fields;
    va_start(fields, format);
    std::vsnprintf(text, sizeof text, format, fields);
    va_end(fields);
    return text;
}
// `cell` is a column letter and a row digit, or whatever a damaged shot holds.
std::string shot(const std::string& cell) {
    return kShotKeyword + cell;
}
std::string numberedShot(char column, char row, unsigned number) {
    return formatted(kNumberedShotFormat, column, row, number);
}
std::string peekRequest(char column) {
    return kPeekKeyword + std::string(1, column);
}
// The last argument is the place of the offered words; empty, it makes a READY from a station that
// offers nothing.
std::string ready(int claim, unsigned token, int heard) {
    return formatted(kReadyFormat, claim, token, heard, "");
}
std::string hitReport(char size) {
    return formatted(kHitReportFormat, size);
}
std::string sunkReport(char size) {
    return formatted(kSunkReportFormat, size);
}
std::string chat(const std::string& line) {
    return kChatPrefix + line;
}
std::string cell(std::uint8_t value) {
    return std::string(1, static_cast<char>(value));
}
// Each value is narrowed to one byte, so 200 or 0xFF can be written without a cast. A value above
// 255 would lose its high bits, so larger numbers are split by the caller.
std::string bytes(std::initializer_list<int> values) {
    std::string result;
    for (int value : values) result += static_cast<char>(value);
    return result;
}

// Every frame of the catalogue, as the other station sends it.
struct Wire {
    const char* name;
    std::string bytes;
};
std::vector<Wire> catalogue() {
    // Each entry yields three seeds, two for framing and one for the dispatcher, and its name
    // becomes part of the file names. Not every entry is a sound frame: some hold a field out of
    // range, the tail of a frame, a keyword with no end mark, or a good frame behind 300 bytes of
    // noise.
    return {
        {"ready-bare", plain(kReadyKeyword)},
        {"ready-first", plain(ready(1, 1000u, 0))},
        {"ready-second-heard", plain(ready(2, 77u, 1))},
        {"ready-damaged", plain(std::string(kReadyKeywordAndBlank) + "3 x 0")},
        {"give-up", plain(kGiveUpText)},
        {"end", acknowledged(kEndText)},
        {"shot-a0", plain(shot("A0"))},
        {"shot-d1", plain(shot("D1"))},
        {"shot-j9", plain(shot("J9"))},
        {"shot-off-board", plain(shot("Z#"))},
        {"hit-report", plain(hitReport('3'))},
        {"sunk-report", plain(sunkReport('1'))},
        {"stack-error", plain(kStackErrorText)},
        {"chat", plain(chat("ola"))},
        {"chat-with-keywords",
         plain(chat(std::string(kReadyKeyword) + " " + kGiveUpText + " " + kEndText + " " +
                    kHitReportKeyword + " " + kSunkReportKeyword + " " + kPeekKeyword + " " +
                    kShotKeyword))},
        {"peek-request", acknowledged(peekRequest('C'))},
        {"peek-off-board", acknowledged(peekRequest('~'))},
        {"sync", plain(kSyncText)},
        {"sync-close", plain(kSyncCloseText)},
        {"acknowledgement", kAck},
        {"tail-of-shot", "O0" + std::string(1, kSeparator) + plain(shot("A0")).substr(7)},
        {"keyword-at-the-end", "xx" + std::string(kShotKeyword)},
        {"long-frame", std::string(300, 'x') + plain(chat("after"))},
        {"cut-report", kHitReportKeyword},
    };
}

// Writes each seed to its own file under a directory named after the fuzz target, and counts them
// for the final message.
class CorpusWriter {
  public:
    explicit CorpusWriter(std::filesystem::path root) : root_(std::move(root)) {}
    // Names must still differ within a target once other characters have become '-', because
    // opening a file replaces what it held. The count goes up with each call.
    void write(const std::string& target, const std::string& name, const std::string& input) {
        const std::filesystem::path directory = root_ / target;
        std::filesystem::create_directories(directory);
        std::string fileName = "seed-" + name;
        for (char& c : fileName) {
            // isalnum is defined only for values of unsigned char and EOF, hence the cast.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
        }
        // Binary mode keeps a byte 10 from being expanded on platforms that translate line ends.
        std::ofstream file(directory / fileName, std::ios::binary);
        file.write(input.data(), static_cast<std::streamsize>(input.size()));
        ++written_;
    }
    int written() const { return written_; }

  private:
    std::filesystem::path root_;
    int written_ = 0;
};

std::string script(const std::vector<Event>& events) {
    return encodeScript(events);
}

void framingSeeds(CorpusWriter& out) {
    // entry, count (low, high), text length, text, then the line.
    auto receive = [](int entry, int count, const std::string& line) {
        // The count goes low byte first: 255 is 255, 0 and 256 is 0, 1. The text length is 0, so
        // the line starts at the fifth byte.
        return bytes({entry, count & 0xFF, count >> 8, 0}) + line;
    };
    // Each frame is tried through both receiving entries, 0 and 1, with the same count of 255.
    for (const Wire& wire : catalogue()) {
        out.write("framing", std::string("receive-") + wire.name, receive(0, 255, wire.bytes));
        out.write("framing", std::string("after-") + wire.name, receive(1, 255, wire.bytes));
    }
    out.write("framing", "count-zero", receive(0, 0, plain(kReadyKeyword)));
    out.write("framing", "count-too-large", receive(0, 256, plain(kReadyKeyword)));
    // Four bytes are fewer than the first frame holds, so the count runs out inside it, with a
    // second frame still behind.
    out.write("framing", "count-short", receive(0, 4, plain(chat("ola")) + plain(kGiveUpText)));
    // A raw cell value stands between two frames with different end marks, and no silence
    // separates them.
    out.write("framing", "frames-back-to-back",
              receive(0, 255,
                      plain(shot("A0")) + cell(9) + acknowledged(peekRequest('A')) +
                          plain(kReadyKeyword)));
    auto send = [](int entry, const std::string& text, const std::string& line) {
        // The length is a single byte, so the text may have at most 255 characters. The count is
        // left at zero, and what follows the text is what the line brings.
        return bytes({entry, 0, 0, static_cast<int>(text.size())}) + text + line;
    };
    out.write("framing", "send-end-acknowledged", send(2, kEndText, kAck));
    // The '&' comes after 300 other bytes, past the 255 reads that an acknowledgement wait makes.
    out.write("framing", "send-end-late-acknowledgement",
              send(2, kEndText, std::string(300, 'x') + kAck));
    // A whole frame comes instead of the '&', and then the line stays silent.
    out.write("framing", "send-end-never-acknowledged", send(2, kEndText, plain(kReadyKeyword)));
    out.write("framing", "send-plain", send(3, shot("A0"), ""));
}

void dispatcherSeeds(CorpusWriter& out) {
    // options: entry (0 poll, 1 until deadline, 2 act on buffer), bit 2 READY
    // sent, bit 3 READY heard, bit 4 our turn, bits 5-6 fleet, bit 7 board.
    // Shots are answered once READY is sent, until it is heard, and then
    // while it is not our turn.
    auto poll = [](int options, const std::string& line) {
        // The whole line goes into one event, so all its bytes arrive at a single look at the
        // empty line.
        return bytes({options, 23, 50}) + script({lineEvent(line)});
    };
    // 0x04 is READY sent but not yet heard, a state in which shots are answered.
    for (const Wire& wire : catalogue()) {
        out.write("dispatcher", std::string("poll-") + wire.name, poll(0x04, wire.bytes));
    }
    out.write("dispatcher", "poll-ready-before-ours", poll(0x00, plain(ready(1, 5u, 0))));
    // 0x0C is READY sent and heard, and not our turn. The message says with its last field, 0,
    // that the other has not heard ours.
    out.write("dispatcher", "poll-ready-wants-reply", poll(0x0C, plain(ready(2, 5u, 0))));
    out.write("dispatcher", "poll-shot-while-undecided", poll(0x04, plain(shot("C6"))));
    // 0x2C adds fleet 1 to READY sent and heard. That fleet has a single segment standing, at C6,
    // so this shot sinks the last of it.
    out.write("dispatcher", "poll-last-segment-sunk", poll(0x2C, plain(shot("C6"))));
    // The next two seeds send the same shot in states where it is not to be answered: 0x00 before
    // READY is sent, and 0x1C when READY was heard and it is our turn.
    out.write("dispatcher", "poll-shot-while-placing", poll(0x00, plain(shot("C6"))));
    out.write("dispatcher", "poll-shot-while-aiming", poll(0x1C, plain(shot("C6"))));
    // One shot more than the three of a half-turn, all in one event.
    out.write(
        "dispatcher", "poll-four-shots-while-receiving",
        poll(0x0C, plain(shot("A0")) + plain(shot("B0")) + plain(shot("C0")) + plain(shot("D0"))));
    // Numbered shots from a station that offers asking again: forged or
    // damaged numbers must never land more than three in a half-turn.
    auto pollOffering = [](int options, const std::string& line) {
        // The high bit of the third byte makes the station offer asking again.
        return bytes({options, 23, 0x80 | 50}) + script({lineEvent(line)});
    };
    std::string everyThird;
    // The numbers 1, 4, 7 and so on up to 31 make eleven shots, each skipping two numbers. The
    // remainder by ten picks the column, so all lie in row 0: number 1 is at B0, 4 at E0, 10 at
    // A0, and 31 comes back to B0.
    for (int number = 1; number <= 31; number += 3) {
        everyThird += plain(numberedShot(static_cast<char>(kFirstColumnLetter + number % 10),
                                         kFirstRowDigit, static_cast<unsigned>(number)));
    }
    out.write("dispatcher", "poll-numbered-every-third", pollOffering(0x0C, everyThird));
    // The numbers run 3, 2, 1, so each shot after the first carries a number lower than one
    // already seen.
    out.write(
        "dispatcher", "poll-numbered-backwards",
        pollOffering(0x0C, plain(numberedShot('A', '0', 3)) + plain(numberedShot('B', '0', 2)) +
                               plain(numberedShot('C', '0', 1))));
    // Number 1 comes twice for the same cell, then 2, 3 and 4 for others: five frames, four
    // different shots.
    out.write(
        "dispatcher", "poll-numbered-repeats",
        pollOffering(0x0C, plain(numberedShot('A', '0', 1)) + plain(numberedShot('A', '0', 1)) +
                               plain(numberedShot('B', '0', 2)) + plain(numberedShot('C', '0', 3)) +
                               plain(numberedShot('D', '0', 4))));
    // With the after-game agreed too, in the second game: frames of the
    // first game's end, and an end that waits for the player's choice.
    auto pollAfterGame = [](int options, const std::vector<Event>& events) {
        // Of the two top bits, 0x80 offers asking again and 0x40 adds the after-game in the second
        // game.
        return bytes({options, 23, 0xC0 | 10}) + script(events);
    };
    // All four frames carry game number 1 while game 2 is being played.
    out.write("dispatcher", "poll-after-game-frames-in-play",
              pollAfterGame(0x0C, {lineEvent(plain("FROTA 1 A0") + plain("RECEBI 1") +
                                             plain("NOVO 1 0") + plain("ADEUS 1"))}));
    // Here the frames carry number 2, the game being played. They come in separate events, so the
    // station handles the end before the later ones arrive.
    out.write("dispatcher", "poll-end-then-new-game",
              pollAfterGame(0x0C, {lineEvent(acknowledged(kEndText)), lineEvent(plain("RECEBI 2")),
                                   keysEvent("n"), lineEvent(plain("NOVO 2 0"))}));
    out.write("dispatcher", "until-deadline-quiet", bytes({0x01, 0, 3}) + script({quietEvent(10)}));
    out.write("dispatcher", "until-deadline-chat",
              bytes({0x01, 0, 40}) + script({quietEvent(2), lineEvent(plain(chat("ola")))}));
    // The key is already waiting when the shot arrives.
    out.write("dispatcher", "poll-key-then-shot",
              bytes({0x0C, 0, 0}) + script({keysEvent("x"), lineEvent(plain(shot("B2")))}));
    // Texts cut by a time-out, or with fields out of range.
    const std::string cutOrDamaged[] = {kShotKeyword,
                                        shot("A"),
                                        kPeekKeyword,
                                        kHitReportKeyword,
                                        kSunkReportKeyword,
                                        kChatKeyword,
                                        "xx" + chat("ab"),
                                        ready(1, 4294967295u, 1),
                                        kReadyKeywordAndBlank + std::string("1 99999999999 0")};
    // With entry 2 the text goes in directly, after one byte of length, and no script follows.
    // Among the texts, 4294967295 is the largest token that 32 bits hold, and 99999999999 has
    // eleven digits. The texts also name the files, their blanks turned into '-'.
    for (const std::string& text : cutOrDamaged) {
        const std::string& buffered = text;
        out.write("dispatcher", std::string("buffer-") + text,
                  bytes({0x02, 0, 0, static_cast<int>(buffered.size())}) + buffered);
    }
    // A sinking report whose ship, as the target board has it, winds past
    // what the walk's stack holds.
    std::string board(100, '\0');
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            // Even columns are full, and each odd one holds a single link: y 9 in columns 1, 5 and
            // 9, y 0 in columns 3 and 7. The result is one path, down column 0, across at the
            // bottom, up column 2 and so on, of 50 + 5 = 55 connected hits.
            const bool winding = x % 2 == 0 || (x % 4 == 1 && y == 9) || (x % 4 == 3 && y == 0);
            board[static_cast<std::size_t>(x * kBoardSize + y)] =
                winding ? kHitSelector : kWaterSelector;
        }
    }
    // Bit 7 of the options makes the 100 board bytes follow. The report speaks of five segments,
    // while the connected group on the board has 55. The shot after it shows whether the station
    // still plays on.
    out.write("dispatcher", "sunk-report-overflows-the-walk",
              bytes({0x80}) + board + bytes({0, 0}) +
                  script({lineEvent(plain(sunkReport('5'))), lineEvent(plain(shot("A0")))}));
    // The selectors add up to 100: 44 water, one hit, 55 water. The hit has index 44, which is x
    // 4, y 4, and the cursor byte 44 decodes to the same cell.
    out.write("dispatcher", "sunk-report-small-ship",
              bytes({0x80}) + std::string(44, kWaterSelector) + kHitSelector +
                  std::string(55, kWaterSelector) + bytes({44, 0}) +
                  script({lineEvent(plain(sunkReport('1')))}));
}

void placementSeeds(CorpusWriter& out) {
    // options: bit 0 start from a prepared prefix, bit 1 of merged ships;
    // then how many segments the prefix places.
    out.write("placement", "whole-fleet-typed",
              bytes({0, 0}) + script({keysEvent(placementKeys(kValidFleet))}));
    // The prefix places 24 of the 25 segments, so one more Enter on a free cell completes the
    // count.
    out.write("placement", "prefix-then-last-segment",
              bytes({1, 24}) + script({keysEvent(kLeft + kEnter)}));
    // Options 3 sets both bits: a prefix of 25 segments whose ships are merged. The count is full,
    // but the fleet is not the required one.
    out.write("placement", "merged-ships-refused",
              bytes({3, 25}) + script({lineEvent(plain(chat("ola"))), keysEvent(kDown + kEnter)}));
    out.write(
        "placement", "take-back-and-place",
        bytes({1, 10}) + script({keysEvent("S"), keysEvent(kEnter), keysEvent(kUp + kEnter)}));
    out.write("placement", "enter-on-a-segment",
              bytes({1, 3}) + script({keysEvent(kEnter + kEnter)}));
    out.write("placement", "give-up",
              bytes({0, 0}) + script({keysEvent(kEscape), keysEvent(kEnter)}));
    // The keys of the chat come in one event here, while the ready_wait, shooting and receiving
    // seeds send 'd' and the line apart.
    out.write("placement", "chat-while-placing",
              bytes({1, 5}) + script({keysEvent("dola" + kEnter), keysEvent(kRight + kEnter)}));
    // A key read with nothing waiting plays the script up to the next keys, so all three messages
    // can arrive during one blocked read, before the Enter.
    out.write(
        "placement", "messages-while-placing",
        bytes({1, 20}) + script({lineEvent(plain(ready(1, 9u, 0))), lineEvent(plain(shot("A0"))),
                                 lineEvent(acknowledged(peekRequest('A'))), keysEvent(kEnter)}));
    out.write("placement", "other-gives-up",
              bytes({1, 7}) + script({lineEvent(plain(kGiveUpText)), keysEvent("x" + kEnter)}));
    // Nothing follows the close, so a station that took no notice of it would end on the dry line.
    out.write("placement", "window-closed",
              bytes({1, 12}) + script({Event{Event::Kind::Close, "", 0}}));
    out.write("placement", "cable-cut",
              bytes({1, 12}) + script({Event{Event::Kind::Cut, "", 0}, keysEvent(kEnter)}));
}

void readyWaitSeeds(CorpusWriter& out) {
    // options (bit 0 heard during placement, bit 1 bare, bit 2 finished
    // second), our token, the peer's token when heard.
    const std::string ourToken = bytes({0, 0, 3, 232});
    // Tokens are four bytes, high byte first: ours is 3 * 256 + 232 = 1000, the peer's is 7, as in
    // the READY messages below.
    const std::string peerToken = bytes({0, 0, 0, 7});
    auto seed = [&](int options, const std::vector<Event>& events) {
        std::string input = bytes({options}) + ourToken;
        // The peer's token is there only when bit 0 says so. Written without the bit, its four
        // bytes would be taken for the start of the script.
        if ((options & 1) != 0) input += peerToken;
        return input + script(events);
    };
    out.write("ready_wait", "peer-finishes-later", seed(0, {lineEvent(plain(ready(2, 7u, 1)))}));
    out.write("ready_wait", "peer-finished-first", seed(1, {lineEvent(plain(ready(1, 7u, 1)))}));
    // Our own claim is unchanged from the seeds above, but the peer now claims 1 without having
    // been heard before; the tokens are 1000 and 2000.
    out.write("ready_wait", "tie-on-claims", seed(0, {lineEvent(plain(ready(1, 2000u, 1)))}));
    out.write("ready_wait", "bare-ready", seed(0, {lineEvent(plain(kReadyKeyword))}));
    out.write("ready_wait", "heard-before-placement-ended", seed(1, {quietEvent(1)}));
    // Options 3 means heard and bare. The peer's token is still written, because bit 0 is set.
    out.write("ready_wait", "heard-bare", seed(3, {quietEvent(1)}));
    out.write(
        "ready_wait", "peer-shoots-first",
        seed(0, {quietEvent(1), lineEvent(plain(shot("A0"))), lineEvent(plain(ready(1, 7u, 1)))}));
    // Sixty time-outs outlast the 50 of the first READY repeat. The peer's first READY then ends
    // in 0, ours not heard, and the second in 1.
    out.write("ready_wait", "our-ready-lost",
              seed(0, {quietEvent(60), lineEvent(plain(ready(1, 7u, 0))),
                       lineEvent(plain(ready(1, 7u, 1)))}));
    // The claim is 9, where just 1 and 2 are valid.
    out.write("ready_wait", "damaged-ready",
              seed(0, {lineEvent(plain(std::string(kReadyKeywordAndBlank) + "9 7 1"))}));
    out.write("ready_wait", "chat-while-waiting",
              seed(0, {quietEvent(1), keysEvent("d"), keysEvent("oi" + kEnter),
                       lineEvent(plain(chat("ola"))), lineEvent(plain(ready(2, 7u, 1)))}));
    out.write("ready_wait", "give-up-while-waiting",
              seed(0, {quietEvent(1), keysEvent(kEscape), keysEvent(kEnter)}));
    out.write("ready_wait", "other-gives-up",
              seed(0, {lineEvent(plain(kGiveUpText)), keysEvent(kEnter)}));
    // The peek request comes before the READY that settles the wait, so it is met while the turn
    // order is still open.
    out.write(
        "ready_wait", "peek-while-waiting",
        seed(0, {lineEvent(acknowledged(peekRequest('B'))), lineEvent(plain(ready(2, 7u, 1)))}));
}

// The other station's answers to a full shooting half-turn of misses.
std::vector<Event> threeMisses() {
    std::vector<Event> events;
    // The order in each round matters: the keys fire the shot, the silence lets one look at the
    // empty line pass, and the answer comes at the next look. Without the silence the answer could
    // arrive early and be dropped as stale.
    for (int shot = 0; shot < 3; ++shot) {
        events.push_back(keysEvent(kRight + kEnter));
        events.push_back(quietEvent(1));  // no stale bytes before the shot
        events.push_back(lineEvent(cell(CELL_MISS)));
    }
    return events;
}

void turnsSeeds(CorpusWriter& out) {
    // options: bits 0-1 fleet, bit 2 peek used, bit 3 receiving already
    // begun (then the shots so far); then the cursor.
    std::vector<Event> shooting = threeMisses();
    out.write("shooting", "three-misses", bytes({0, 0}) + script(shooting));
    // The three misses are followed by a whole half-turn of the other station, its three shots in
    // one event.
    shooting.push_back(lineEvent(plain(shot("A0")) + plain(shot("J9")) + plain(shot("C6"))));
    out.write("shooting", "misses-then-shots-back", bytes({0, 0}) + script(shooting));
    // The answer and the report come in separate events: first the raw cell, then a frame with the
    // size.
    out.write("shooting", "hit-and-report",
              bytes({0, 0}) + script({keysEvent(kEnter), quietEvent(1), lineEvent(cell(CELL_SHIP)),
                                      lineEvent(plain(hitReport('5')))}));
    // Cursor byte 44 is the cell x 4, y 4, so the sunk ship of one segment has neighbours on the
    // board on all sides.
    out.write("shooting", "sinking-marks-water",
              bytes({0, 44}) + script({keysEvent(kEnter), quietEvent(1), lineEvent(cell(CELL_SHIP)),
                                       lineEvent(plain(sunkReport('1')))}));
    std::vector<Event> peek = {keysEvent(kEnter),
                               quietEvent(1),
                               lineEvent(cell(CELL_MISS)),
                               keysEvent(kRight + kEnter),
                               quietEvent(1),
                               lineEvent(cell(CELL_MISS)),
                               keysEvent("*")};
    // One event for each column: the '&' for the request, then the ten cells. This peek takes the
    // place of the third shot, after two misses.
    for (int column = 0; column < kBoardSize; ++column) {
        peek.push_back(lineEvent(kAck + std::string(10, static_cast<char>(CELL_WATER))));
    }
    peek.push_back(keysEvent("?"));
    out.write("shooting", "peek-after-two-shots", bytes({0, 0}) + script(peek));
    // Index 7 is the answer for the first column, after the seven events that lead up to the peek.
    // It must move if events are added before the loop.
    peek[7] = lineEvent(std::string(10, static_cast<char>(CELL_SHIP)));  // its '&' lost
    out.write("shooting", "peek-acknowledgement-lost", bytes({0, 0}) + script(peek));
    // Option 4 is bit 2, the peek already used, so the '*' comes when there is none left; the shot
    // after it gets its normal answer.
    out.write("shooting", "peek-already-used",
              bytes({4, 0}) + script({keysEvent("*"), keysEvent(kEnter), quietEvent(1),
                                      lineEvent(cell(CELL_MISS))}));
    out.write("shooting", "give-up-aiming",
              bytes({0, 0}) + script({keysEvent(kEscape), keysEvent(kEnter)}));
    out.write(
        "shooting", "chat-while-aiming",
        bytes({0, 0}) + script({keysEvent("d"), keysEvent("tudo bem?" + kEnter), keysEvent(kEnter),
                                quietEvent(1), lineEvent(cell(CELL_MISS))}));
    out.write("shooting", "other-gives-up-during-shot",
              bytes({0, 0}) + script({keysEvent(kEnter), quietEvent(1),
                                      lineEvent(plain(kGiveUpText)), keysEvent(kEnter)}));
    // The real answer is the last byte. Before it come an '&', the byte 0x1F and a whole chat
    // frame, all in the same event.
    out.write(
        "shooting", "stray-bytes-before-answer",
        bytes({0, 0}) +
            script({keysEvent(kEnter), quietEvent(1),
                    lineEvent(kAck + bytes({0x1F}) + plain(chat("ola")) + cell(CELL_SPLASH))}));
    // Fleet 2 is the sunk one, so the station has lost before it can aim. The line brings nothing
    // but an '&'.
    out.write("shooting", "we-lose", bytes({2, 0}) + script({lineEvent(kAck)}));

    out.write("receiving", "three-shots",
              bytes({0, 0}) + script({lineEvent(plain(shot("A0"))), lineEvent(plain(shot("F0"))),
                                      lineEvent(plain(shot("J9")))}));
    // Fleet 1 has its last segment at C6, so the first shot sinks it. Two more shots of the
    // half-turn still come in before the '&'.
    out.write(
        "receiving", "last-segment-sunk",
        bytes({1, 0}) + script({lineEvent(plain(shot("C6"))), lineEvent(plain(shot("J9"))),
                                lineEvent(plain(shot("I9"))), quietEvent(1), lineEvent(kAck)}));
    out.write("receiving", "same-cell-twice",
              bytes({0, 0}) + script({lineEvent(plain(shot("A0"))), lineEvent(plain(shot("A0")))}));
    // Bit 3 adds a byte, the shots so far, ahead of the cursor. Two are counted, so B0 completes
    // the half-turn, and the keys and the miss that follow belong to our own.
    out.write("receiving", "begun-during-ready",
              bytes({0x08, 2, 0}) + script({lineEvent(plain(shot("B0"))), keysEvent(kEnter),
                                            quietEvent(1), lineEvent(cell(CELL_MISS))}));
    std::string peekRequests;
    for (int x = 0; x < kBoardSize; ++x) {
        peekRequests += acknowledged(peekRequest(static_cast<char>(kFirstColumnLetter + x)));
    }
    // All ten column requests arrive in one event, against fleet 3, which is partly hit and has
    // splashes around it.
    out.write("receiving", "peeked-at", bytes({3, 0}) + script({lineEvent(peekRequests)}));
    out.write("receiving", "other-won",
              bytes({3, 0}) + script({lineEvent(acknowledged(kEndText)), keysEvent("a" + kEnter)}));
    out.write("receiving", "chat-and-reports",
              bytes({3, 0}) + script({lineEvent(plain(chat("ola"))), keysEvent("d"),
                                      keysEvent("oi" + kEnter), lineEvent(plain(hitReport('2')))}));
    out.write(
        "receiving", "ready-repeated",
        bytes({0, 0}) + script({lineEvent(plain(ready(1, 5u, 1))), lineEvent(plain(shot("E5")))}));
    // bit 4: the after-game agreed, so that an end waits for the choice.
    out.write("receiving", "other-won-after-game",
              bytes({0x13, 0}) + script({lineEvent(acknowledged(kEndText)),
                                         lineEvent(plain("FROTA 1 A0B0")), keysEvent(kEnter)}));
    // 0x10 is the intact fleet with the after-game agreed. After Escape the script brings no
    // Enter, unlike give-up-aiming, but a frame of the after-game and then the key 'n'.
    out.write("shooting", "give-up-after-game",
              bytes({0x10, 0}) +
                  script({keysEvent(kEscape), lineEvent(plain("NOVO 1 0")), keysEvent("n")}));
    out.write("receiving", "window-closed",
              bytes({0, 0}) + script({Event{Event::Kind::Close, "", 0}}));
    out.write("receiving", "cable-cut",
              bytes({0, 0}) + script({Event{Event::Kind::Cut, "", 0}, keysEvent(kEnter)}));
}

void chatSeeds(CorpusWriter& out) {
    out.write("chat_line", "short-line", bytes({0}) + script({keysEvent("ola" + kEnter)}));
    // '&' and '#' have a meaning on the wire, as acknowledgement and separator, so a line that let
    // them through would break its own frame.
    out.write("chat_line", "reserved-bytes",
              bytes({0}) + script({keysEvent("a*b$c&d#e" + kEnter)}));
    // Sixty characters are five more than isChatText accepts.
    out.write("chat_line", "too-long",
              bytes({0}) + script({keysEvent(std::string(60, 'x') + kEnter)}));
    // Four backspaces for three letters, so the last one meets an empty line. Of the three bytes
    // after "d", 127 is the highest that isChatText lets pass, while 31 and 200 lie outside its
    // range.
    out.write("chat_line", "backspace",
              bytes({0}) + script({keysEvent("abc\b\b\b\bd" + bytes({127, 31, 200}) + kEnter)}));
    // Frames arrive between the letters, so the half-typed line has to survive the handling of a
    // shot and of a chat.
    out.write("chat_line", "messages-while-typing",
              bytes({1}) + script({keysEvent("ab"), lineEvent(plain(shot("A0"))), keysEvent("c"),
                                   lineEvent(plain(chat("oi"))), keysEvent(kEnter)}));
    out.write(
        "chat_line", "other-gives-up",
        bytes({0}) + script({keysEvent("ab"), lineEvent(plain(kGiveUpText)), keysEvent(kEnter)}));
    out.write("chat_line", "empty-line", bytes({0}) + script({keysEvent(kEnter)}));
}

void answersSeeds(CorpusWriter& out) {
    // options: entry (0 shot answer, 1 peek column, 2 whole peek, 3 stale
    // bytes), fleet; then the column.
    out.write("answers", "shot-miss", bytes({0, 0}) + script({lineEvent(cell(CELL_MISS))}));
    // The cell comes last, after an acknowledgement, a stray byte and two whole frames, one of
    // them a shot of the other station.
    out.write("answers", "shot-after-messages",
              bytes({0, 0}) + script({lineEvent(kAck + bytes({0x1F}) + plain(chat("ola")) +
                                                plain(shot("A0")) + cell(CELL_SHIP))}));
    // The chat has neither separator nor end mark. The two time-outs after it leave the frame
    // unfinished, and only then does the cell arrive.
    out.write(
        "answers", "shot-answer-after-cut-frame",
        bytes({0, 0}) + script({lineEvent(chat("ol")), quietEvent(2), lineEvent(cell(CELL_HIT))}));
    out.write("answers", "shot-give-up",
              bytes({0, 0}) + script({keysEvent(kEscape), keysEvent(kEnter)}));
    out.write(
        "answers", "column-acknowledged",
        bytes({1, 2}) + script({lineEvent(kAck + std::string(10, static_cast<char>(CELL_WATER)))}));
    // Ten cells without the leading '&': the data itself is all that shows the request was heard.
    out.write("answers", "column-acknowledgement-lost",
              bytes({1, 2}) + script({lineEvent(std::string(10, static_cast<char>(CELL_SHIP)))}));
    // The silences add up to 4 * 64 + 1 = 257 time-outs, more than the 255 reads of an
    // acknowledgement wait, so the first wait runs out before the '&'. They are split because one
    // tag holds at most 64.
    out.write("answers", "column-repeated",
              bytes({1, 9}) + script({quietEvent(64), quietEvent(64), quietEvent(64),
                                      quietEvent(64), quietEvent(1), lineEvent(kAck)}));
    std::vector<Event> whole;
    for (int column = 0; column < kBoardSize; ++column) {
        // Columns alternate between water and ship, so a column stored in the wrong place would
        // differ from what belongs there.
        whole.push_back(lineEvent(
            kAck + std::string(10, static_cast<char>(column % 2 ? CELL_SHIP : CELL_WATER))));
    }
    out.write("answers", "whole-peek", bytes({2, 0}) + script(whole));
    // Here the index is the column itself: the fourth answer loses its '&' and holds hits, which
    // no other column does.
    whole[3] = lineEvent(std::string(10, static_cast<char>(CELL_HIT)));
    out.write("answers", "whole-peek-one-lost", bytes({2, 0}) + script(whole));
    out.write("answers", "stale-bytes",
              bytes({3, 0}) + script({lineEvent(bytes({9, 9, '&', 0x1F}) + plain(chat("ola")))}));
}

// A board as the walk and the fleet check target read it: 100 selectors,
// column by column, then the cursor.
std::string boardBytes(const BoardRows& rows) {
    std::string board;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            // The rows are written as seen, top to bottom, and read here by column, so x is the
            // place in the string and y the row. The numbers are indices into kCommonCells; a
            // character not listed becomes water.
            switch (rows[static_cast<std::size_t>(y)][x]) {
                case 'S':
                    board += bytes({1});
                    break;
                case 'X':
                    board += bytes({2});
                    break;
                case 'o':
                    board += bytes({3});
                    break;
                case '~':
                    board += bytes({4});
                    break;
                case 'C':
                    board += bytes({5});
                    break;
                default:
                    board += bytes({0});
                    break;
            }
        }
    }
    // The cursor byte 0 puts it at the top left corner and brings the board to 101 bytes.
    return board + bytes({0});
}

void boardSeeds(CorpusWriter& out) {
    const BoardRows& fleet = kValidFleet;
    const BoardRows shapes = {"SS.S.SSS..", ".S.SS.S...", "..........", "XXo.S.....", "...SSS....",
                              "~...S..C..", ".S........", "SXS..SS.S.", ".S...SS...", ".........."};
    // Three full rows joined at alternate ends by single cells: one group of 32 segments.
    const BoardRows snake = {"SSSSSSSSSS", ".........S", "SSSSSSSSSS", "S.........", "SSSSSSSSSS",
                             "..........", "..........", "..........", "..........", ".........."};
    // The top row is a single run of ten, so a fleet check meets a group larger than 5 at once.
    // The other ships have the usual shapes.
    const BoardRows merged = {"SSSSSSSSSS", "..........", "SSS.SSS.SS", "..........", "SS.SS.S.S.",
                              "..........", "..........", "..........", "..........", ".........."};
    const BoardRows empty = {"..........", "..........", "..........", "..........", "..........",
                             "..........", "..........", "..........", "..........", ".........."};
    struct Start {
        const char* name;
        int x;
        int y;
    };
    // Coordinates as the target reads them: the selector minus one.
    const Start starts[] = {{"corner", 1, 1}, {"plus-centre", 7, 5}, {"off-board", 0, 11}};
    for (int mode = 0; mode < 5; ++mode) {
        // With the selector minus one, "corner" starts at 0, 0 and "off-board" at -1, 10, outside
        // on both axes. Five modes, three starts and two boards make 30 seeds, and the snake adds
        // one for each mode.
        for (const Start& start : starts) {
            const std::string name = std::string(start.name) + "-mode-" + std::to_string(mode);
            out.write("ship_walk", "fleet-" + name,
                      boardBytes(fleet) + bytes({start.x, start.y, mode}));
            out.write("ship_walk", "shapes-" + name,
                      boardBytes(shapes) + bytes({start.x, start.y, mode}));
        }
        out.write("ship_walk", "snake-overflows-mode-" + std::to_string(mode),
                  boardBytes(snake) + bytes({1, 1, mode}));
    }
    // As a signed byte 0xFF is -1, below the modes of the loop above.
    out.write("ship_walk", "negative-mode", boardBytes(fleet) + bytes({1, 1, 0xFF}));
    out.write("fleet_check", "required-fleet", boardBytes(fleet));
    out.write("fleet_check", "merged-ships", boardBytes(merged));
    out.write("fleet_check", "snake", boardBytes(snake));
    out.write("fleet_check", "shapes", boardBytes(shapes));
    out.write("fleet_check", "empty", boardBytes(empty));
}

void endWaitSeeds(CorpusWriter& out) {
    // options: bits 0-1 the ending (won, lost, gave up, the other gave up),
    // bits 2-3 our fleet, bits 4-5 games before this one, bit 6 both
    // played by the computer, bit 7 a target board follows.
    constexpr int kWon = 0;
    // The shift binds tighter than the or, so this is 1 | 8 = 9: ending 1 in bits 0-1, fleet 2,
    // the sunk one, in bits 2-3.
    constexpr int kLost = 1 | 2 << 2;  // with our fleet sunk
    constexpr int kGaveUp = 2;
    constexpr int kPeerGaveUp = 3;
    // One game before this one, so the frames of the current game carry number 2.
    constexpr int kSecondGame = 1 << 4;
    constexpr int kBothComputers = 1 << 6;
    auto seed = [](int options, const std::vector<Event>& events) {
        return bytes({options}) + script(events);
    };
    Board peerFleet{0, 0};
    fillBoard(peerFleet, kValidFleet);
    // The frame is built by the game's own formatter from a valid fleet. At two characters a
    // segment, as in "FROTA 1 A0B0", the 25 segments take 50 of the 96 characters.
    auto reveal = [&peerFleet](unsigned game) {
        char text[96];
        formatReveal(text, sizeof text, game, peerFleet);
        return plain(text);
    };
    auto received = [](unsigned game) { return plain(formatted(kRevealReceivedFormat, game)); };
    auto wish = [](unsigned game, int started) {
        return plain(formatted(kNewGameFormat, game, started));
    };
    auto departure = [](unsigned game) { return plain(formatted(kDepartureFormat, game)); };

    out.write("end_wait", "won-reveal-then-enter",
              seed(kWon, {lineEvent(received(1)), lineEvent(reveal(1)), keysEvent(kEnter)}));
    // The reveal and the receipt arrive together, the wish in a later event. The key is a capital
    // 'N' here, a small one in the seeds that follow.
    out.write(
        "end_wait", "lost-both-wish",
        seed(kLost, {lineEvent(reveal(1) + received(1)), lineEvent(wish(1, 0)), keysEvent("N")}));
    // The order is turned round: our key comes first, and the receipt and the other's wish only
    // after spells of silence.
    out.write("end_wait", "we-wish-first",
              seed(kGaveUp, {keysEvent("n"), quietEvent(3), lineEvent(received(1)), quietEvent(10),
                             lineEvent(wish(1, 0))}));
    // The last field is 1 instead of 0: the other station has started its new game before our key
    // is pressed.
    out.write("end_wait", "other-started-already",
              seed(kPeerGaveUp, {lineEvent(wish(1, 1)), keysEvent("n")}));
    out.write("end_wait", "other-departs",
              seed(kWon, {lineEvent(reveal(1) + departure(1)), keysEvent("n"), keysEvent("x")}));
    // The receipt comes after 64 + 20 = 84 time-outs, so our reveal stays unanswered for that
    // long.
    out.write("end_wait", "reveal-repeated-until-received",
              seed(kGaveUp, {quietEvent(64), quietEvent(20), lineEvent(received(1))}));
    // The options are 3 | 16 = 19. Every kind of after-game frame arrives with number 1, the game
    // before, and only the wish after them carries the current number 2.
    out.write("end_wait", "earlier-game-speaks",
              seed(kPeerGaveUp | kSecondGame,
                   {lineEvent(reveal(1) + wish(1, 0) + wish(1, 1) + departure(1) + received(1)),
                    lineEvent(wish(2, 0)), keysEvent("N")}));
    // A numbered shot comes in although the game is over, as when the winner has missed the answer
    // to its last one.
    out.write("end_wait", "winner-asks-for-its-answer",
              seed(kLost, {lineEvent(plain(numberedShot('A', '0', 7))), lineEvent(kAck),
                           keysEvent(kEnter)}));
    out.write("end_wait", "both-played-by-the-computer",
              seed(kWon | kBothComputers, {lineEvent(wish(1, 0)), keysEvent("n")}));
    // Bit 7 announces the board: 100 hit selectors and the cursor. The reveal that follows thus
    // meets a target board with no cell left as water.
    std::string painted(100, kHitSelector);
    out.write("end_wait", "reveal-over-a-painted-board",
              bytes({kWon | 0x80}) + painted + bytes({0}) +
                  script({lineEvent(reveal(1)), keysEvent(kEnter)}));
    // One fault to a frame: a cell named twice, a column K on a board that ends at J, a last field
    // of 2, a game number with a leading zero, two copies that differ, and game 0. The key after
    // them finds no valid wish from the other station.
    out.write(
        "end_wait", "damaged-frames",
        seed(kLost, {lineEvent(plain("FROTA 1 A0A0") + plain("FROTA 1 K0") + plain("NOVO 1 2") +
                               plain("ADEUS 01") + "NOVO 1 0#NOVO 1 1#*" + plain("RECEBI 0")),
                     keysEvent("n"), quietEvent(5)}));
    // Four messages that belong to play arrive in one event after the end; the Enter is then what
    // the station still has to act on.
    out.write("end_wait", "game-messages-passed-over",
              seed(kWon, {lineEvent(plain(kGiveUpText) + acknowledged(kEndText) +
                                    plain(chat("ola")) + plain(shot("A0"))),
                          keysEvent(kEnter)}));
    out.write("end_wait", "cable-cut",
              seed(kPeerGaveUp, {Event{Event::Kind::Cut, "", 0}, keysEvent("n" + kEnter)}));
    // The close comes after 'n', while our wish is still waiting for the other station's.
    out.write("end_wait", "window-closed",
              seed(kWon, {keysEvent("n"), Event{Event::Kind::Close, "", 0}}));
    out.write("end_wait", "extended-key-before-enter",
              seed(kGaveUp, {keysEvent(kRight), quietEvent(1), keysEvent(bytes({0}))}));
}

}  // namespace

int main(int argc, char** argv) {
    // Without exactly one argument nothing is written, and the exit code is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    CorpusWriter out{std::filesystem::path(argv[1])};
    // The calls do not depend on each other; each function builds its own seeds, and only the
    // writer with its count is shared.
    framingSeeds(out);
    dispatcherSeeds(out);
    placementSeeds(out);
    readyWaitSeeds(out);
    turnsSeeds(out);
    chatSeeds(out);
    answersSeeds(out);
    boardSeeds(out);
    endWaitSeeds(out);
    std::printf("%d seeds written\n", out.written());
    return 0;
}
