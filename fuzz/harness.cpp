/*
 * Plays a scripted input against a station on the fake machine and judges what the station sends.
 * readScript turns fuzz bytes into events; run keeps them, calls the entry and maps the exceptions
 * that end a game to an Ending. playNext draws the events, either when the station finds the line
 * idle or when it blocks on a key, and both paths share the script position and the silence still
 * owed. After a run, takeSent hands over the bytes and sentTexts splits them into frames and
 * checks each one. The board helpers work out groups and fleets by a search of their own.
 */
#include "fuzz/harness.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

#include "after_game/frames.h"
#include "asking_again/asking_again.h"
#include "game/after_game.h"
#include "game/line_extension.h"
#include "game/ready_words.h"
#include "game/turn_order.h"
#include "link/catalogue.h"
#include "link/port.h"
#include "testing/player_keys.h"

namespace {

// The backslash is escaped along with the unprintable bytes, so a shown "\x41" can only stand for
// one byte. Going through the text as unsigned char keeps 0xFF at "\xFF"; a negative char would be
// widened and print as eight digits.
std::string printable(const std::string& bytes) {
    std::string shown;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127 && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
    }
    return shown;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isRowDigit(char c) {
    return c >= kFirstRowDigit && c < kFirstRowDigit + kBoardSize;
}
bool isColumnLetter(char c) {
    return c >= kFirstColumnLetter && c < kFirstColumnLetter + kBoardSize;
}
// Searching backwards from position 0 can match only at the start, so a long text is not scanned.
bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}
// A frame as the receiver keeps it: both copies, each with its separator.
std::string twice(const std::string& text) {
    return text + kSeparator + text + kSeparator;
}

// "READY", or "READY <claim> <token> <heard>" as the turn order writes it.
bool isReadyText(const std::string& text) {
    constexpr std::size_t kClaim = lengthOf(kReadyKeywordAndBlank);
    if (text == kReadyKeyword) return true;
    // The five characters are the shortest tail: claim, blank, one token digit, blank, heard, as
    // in "1 7 0". The size test also makes the two reads of the next line valid.
    if (!startsWith(text, kReadyKeywordAndBlank) || text.size() < kClaim + 5) return false;
    if ((text[kClaim] != '1' && text[kClaim] != '2') || text[kClaim + 1] != ' ') return false;
    std::size_t p = kClaim + 2;
    std::uint64_t token = 0;
    std::size_t digits = 0;
    // Stopping at eleven digits keeps the sum far below what 64 bits hold. Eleven digits are then
    // refused, and ten are measured by value: 4294967295 passes, 4294967296 does not.
    while (p < text.size() && isDigit(text[p]) && digits < 11) {
        token = token * 10 + static_cast<std::uint64_t>(text[p] - '0');
        ++p;
        ++digits;
    }
    if (digits == 0 || digits > 10 || token > 0xFFFFFFFFu) return false;
    // The length is tested before the two characters are read, and it also guarantees that p + 2
    // is a valid start for the substr at the end.
    if (p + 2 > text.size() || text[p] != ' ' || (text[p + 1] != '0' && text[p + 1] != '1')) {
        return false;
    }
    // The words of what the station offers, and no others.
    std::string offered;
    for (std::size_t i = 0; i < kReadyWordCount; ++i) {
        const ReadyWord word = static_cast<ReadyWord>(i);
        if (weOffer(word)) offered += " " + std::string(readyWordText(word));
    }
    // The rest must equal the offered words exactly, each after one blank and in the order of the
    // enumeration. With nothing offered it must be empty, so a stray trailing byte fails.
    return text.substr(p + 2) == offered;
}

// A ship report with its size as '0' plus the number of segments: one to
// five for a fleet that placement accepted, up to the 25 segments of a
// fleet still being placed (a shot can come in during placement). `format`
// holds one "%c", the size.
bool isReport(const std::string& text, const std::string& format) {
    // Sizes go on past '9' in character order: 5 segments are '5', 10 are ':' and 25 are 'I'.
    constexpr char kMostSegments = '0' + 25;
    const std::size_t size = format.find("%c");
    const std::string head = format.substr(0, size);
    const std::string tail = format.substr(size + 2);
    // The exact length comes first, so the size character and the tail are known to exist when
    // they are read.
    return text.size() == head.size() + 1 + tail.size() && startsWith(text, head.c_str()) &&
           text[head.size()] >= '1' && text[head.size()] <= kMostSegments &&
           text.compare(head.size() + 1, tail.size(), tail) == 0;
}

bool isChatText(const std::string& text) {
    constexpr std::size_t kKeywordLength = lengthOf(kChatPrefix);
    // At most 55 characters may follow the prefix; none at all is accepted too.
    if (!startsWith(text, kChatPrefix) || text.size() > kKeywordLength + 55) {
        return false;
    }
    for (std::size_t i = kKeywordLength; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c > 127 || c == kSeparator || std::strchr(kReservedInTexts, c) != nullptr) {
            return false;
        }
    }
    return true;
}

// cellFrom picks an entry with the low three bits of a selector, hence eight entries, with water
// and ship each twice as likely as the others. The order matters outside this file:
// make_corpus.cpp writes 1 for a ship, 2 for a hit, 3 for a miss, 4 for a splash and 5 for the
// cursor.
constexpr std::array<std::uint8_t, 8> kCommonCells = {
    CELL_WATER, CELL_SHIP, CELL_HIT, CELL_MISS, CELL_SPLASH, CELL_CURSOR, CELL_WATER, CELL_SHIP};

// Placed fleets: the required fleet (kValidFleet) during a battle.
constexpr BoardRows kLastSegmentFleet = {"XXXXX.XXXX", "~~~~~~~~~~", "XXX~XXX~XX", "..........",
                                         "XX.XX.X.X.", "..........", "X.S.......", "..........",
                                         "..~.......", ".........."};
// The three boards share one layout of 25 segments: ships of 5 and 4 in the top row, then 3, 3 and
// 2, then 2, 2, 1 and 1, then 1 and 1. They differ only in what is hit and where splashes lie; the
// last-segment board has its one standing segment at C6, a cell the seeds shoot at.
constexpr BoardRows kSunkFleet = {"XXXXX.XXXX", "..........", "XXX.XXX.XX", "..........",
                                  "XX.XX.X.X.", "..........", "X.X.......", "..........",
                                  "..........", ".........."};
constexpr BoardRows kFleetUnderFire = {"SXSSS~SSSS", "~...~.....", "XXX~SSS.SX", "...~......",
                                       "SS.SX.X.S.", "..~.......", "S.S....~..", "..........",
                                       ".....~....", ".........."};

}  // namespace

// Aborting, unlike throwing, cannot be caught on the way up by run or by the code under test.
void fuzzFailure(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    if (!detail.empty()) std::fprintf(stderr, "  %s\n", printable(detail).c_str());
    std::abort();
}

// The bytes are not copied, so the buffer must outlive the reader. Since the cut is made here,
// atEnd, take and rest all agree on where the input ends.
InputReader::InputReader(const std::uint8_t* data, std::size_t size)
    : data_(data), size_(size < kMaxInputBytes ? size : kMaxInputBytes) {}

// Past the end the position stays put, so the fixed fields of a short input simply read as zero.
std::uint8_t InputReader::byte() {
    return atEnd() ? 0 : data_[position_++];
}

std::string InputReader::take(std::size_t count) {
    const std::size_t available = size_ - (position_ < size_ ? position_ : size_);
    const std::size_t taken = count < available ? count : available;
    std::string bytes(reinterpret_cast<const char*>(data_ + position_), taken);
    position_ += taken;
    return bytes;
}

// Asking for the full size always covers what is left; take cuts it down to that.
std::string InputReader::rest() {
    return take(size_);
}

Event lineEvent(const std::string& bytes) {
    return Event{Event::Kind::Line, bytes, 0};
}
Event keysEvent(const std::string& keys) {
    return Event{Event::Kind::Keys, keys, 0};
}
Event quietEvent(int timeouts) {
    return Event{Event::Kind::Quiet, "", timeouts};
}

// Each round consumes at least its tag byte, so the loop ends on any input, and every tag value
// has a meaning. A tag of 0x02 takes three line bytes; 0x82 stands for three time-outs and takes
// none.
std::vector<Event> readScript(InputReader& input) {
    std::vector<Event> events;
    while (!input.atEnd()) {
        const std::uint8_t tag = input.byte();
        const std::size_t shortLength = static_cast<std::size_t>(tag & 0x3F) + 1;
        Event event;
        if (tag < 0x40) {
            event = lineEvent(input.take(shortLength));
        } else if (tag < 0x80) {
            event = keysEvent(input.take(shortLength));
        } else if (tag < 0xC0) {
            event = quietEvent(static_cast<int>(shortLength));
        } else if (tag < 0xE0) {
            // The length byte is read while the argument is worked out, before take starts, so the
            // line bytes begin after it. The bytes 0xC1 0x00 give 256 + 0 + 1 = 257.
            const std::size_t high = static_cast<std::size_t>(tag & 0x1F) << 8;
            event = lineEvent(input.take((high | input.byte()) + 1));
        } else if (tag < 0xF0) {
            event.kind = Event::Kind::Close;
        } else {
            event.kind = Event::Kind::Cut;
        }
        const bool carriesBytes =
            event.kind == Event::Kind::Line || event.kind == Event::Kind::Keys;
        // This happens when a tag is the last byte of the input: there is nothing to deliver, so
        // no event is made. A line cut short by the end of the input is kept as far as it goes.
        if (carriesBytes && event.bytes.empty()) continue;
        events.push_back(std::move(event));
    }
    return events;
}

// Writes what readScript reads back, splitting what one tag cannot carry: 100 key bytes become
// events of 64 and 36. An empty line, empty keys or a silence of zero leave no trace. The reader's
// limit on input size still applies to the result.
std::string encodeScript(const std::vector<Event>& events) {
    std::string encoded;
    auto putChunks = [&encoded](const std::string& bytes, std::uint8_t tagBase) {
        for (std::size_t at = 0; at < bytes.size(); at += 64) {
            const std::string chunk = bytes.substr(at, 64);
            encoded += static_cast<char>(tagBase | (chunk.size() - 1));
            encoded += chunk;
        }
    };
    for (const Event& event : events) {
        switch (event.kind) {
            case Event::Kind::Line:
                if (event.bytes.size() <= 64) {
                    putChunks(event.bytes, 0x00);
                } else {
                    // The long form has 13 bits of length, five in the tag and eight in the next
                    // byte. A full chunk of 8192 is stored as 8191, that is 0xDF 0xFF.
                    for (std::size_t at = 0; at < event.bytes.size(); at += 8192) {
                        const std::string chunk = event.bytes.substr(at, 8192);
                        const std::size_t length = chunk.size() - 1;
                        encoded += static_cast<char>(0xC0 | (length >> 8));
                        encoded += static_cast<char>(length & 0xFF);
                        encoded += chunk;
                    }
                }
                break;
            case Event::Kind::Keys:
                putChunks(event.bytes, 0x40);
                break;
            case Event::Kind::Quiet:
                // A silence of 100 becomes 64 and 36, written as 0xBF and 0xA3; the two add up
                // again when played.
                for (int left = event.timeouts; left > 0; left -= 64) {
                    encoded += static_cast<char>(0x80 | ((left < 64 ? left : 64) - 1));
                }
                break;
            case Event::Kind::Close:
                encoded += static_cast<char>(0xE0);
                break;
            case Event::Kind::Cut:
                encoded += static_cast<char>(0xF0);
                break;
        }
    }
    return encoded;
}

FuzzStation::FuzzStation() {
    // The fake machine has put the game state back at program start; the
    // station then starts as the game's main routine does.
    machine.enterGraphics();
    machine.useTheGamesWaysOut();
    // The game reads keys through this surface, so a read passes through the blocking keyboard,
    // which can play the script. Both this pointer and the callback below refer to this object,
    // which therefore must not be copied or moved.
    surfaces().keyboard = &keyboard_;
    machine.cable.endA().onIdle = [this](KeyWake) { onIdleLine(); };
}

// Only the script's own state is reset here. The machine, with its clock and transcript, carries
// over from an earlier run on the same station. An exception of another type than the three below
// passes through to the caller.
FuzzStation::Ending FuzzStation::run(std::vector<Event> script, const std::function<void()>& entry,
                                     AfterScript afterScript) {
    script_ = std::move(script);
    next_ = 0;
    quietLeft_ = 0;
    dryTimeouts_ = 0;
    afterScript_ = afterScript;
    enterPresses_ = 0;
    keysRead_.clear();
    nextGame_ = 0;
    Ending ending = Ending::Returned;
    try {
        entry();
    } catch (const GameExit&) {
        ending = Ending::Exited;
    } catch (const LineDry&) {
        ending = Ending::LineDry;
    } catch (const NewGameStarts& next) {
        // The main routine would start the next game here.
        ending = Ending::NewGame;
        nextGame_ = next.game;
    }
    // To follow one input: SALVO_FUZZ_TRACE=1 fuzz_replay_<target> <file>.
    if (std::getenv("SALVO_FUZZ_TRACE") != nullptr) {
        for (const std::string& line : machine.transcript.lines) {
            std::fprintf(stderr, "  %s\n", printable(line).c_str());
        }
        // Indexed by the Ending value, so the order must follow the enumeration.
        const char* names[] = {"returned", "exited", "line dry", "new game"};
        std::fprintf(stderr, "ending: %s after %llu ms, %zu of %zu events\n",
                     names[static_cast<int>(ending)],
                     static_cast<unsigned long long>(machine.clock.nowMs()), next_, script_.size());
    }
    return ending;
}

std::string FuzzStation::takeSent() {
    return machine.takeSent();
}

// The position moves on before the event acts, so no event is played twice. A Quiet event only
// records its length; the callers count it down or turn it into clock time. False means that the
// script has run out.
bool FuzzStation::playNext() {
    if (next_ >= script_.size()) return false;
    const Event& event = script_[next_++];
    switch (event.kind) {
        case Event::Kind::Line:
            machine.cable.endA().deliver(event.bytes);
            break;
        case Event::Kind::Keys:
            machine.keyboard.type(event.bytes);
            break;
        case Event::Kind::Quiet:
            quietLeft_ = event.timeouts;
            break;
        case Event::Kind::Close:
            machine.host.closeAsked = true;
            break;
        case Event::Kind::Cut:
            machine.cable.endA().cut();
            break;
    }
    return true;
}

// The station is about to time out on an empty line: the next event comes
// now, unless the script asked for silence.
void FuzzStation::onIdleLine() {
    if (quietLeft_ > 0) {
        --quietLeft_;
        return;
    }
    if (playNext()) {
        // The look that drew the Quiet event is its first time-out. A silence of 3 thus covers
        // this look and two more, and the next event comes at the fourth.
        if (quietLeft_ > 0) --quietLeft_;
        return;
    }
    pressEnterOnceScriptEnds();
    // The count runs over the whole script and is not reset by an Enter: 300 looks are allowed,
    // the 301st throws.
    if (++dryTimeouts_ > kDryLineTimeouts) throw LineDry{};
}

void FuzzStation::pressEnterOnceScriptEnds() {
    // Enter is typed only when no key waits, so unread ones do not pile up.
    if (afterScript_ != AfterScript::PressesEnter || machine.keyboard.keyWaiting()) return;
    // A station that reads Enter after Enter and never leaves is stuck as
    // surely as one on a dry line.
    if (++enterPresses_ > kDryLineTimeouts) throw LineDry{};
    machine.keyboard.type(kEnterKey);
}

bool FuzzStation::BlockingKeyboard::keyWaiting() {
    return station_.machine.keyboard.keyWaiting();
}

// A read with no key waiting blocks: whatever the script holds before the
// next keys happens meanwhile, as it would while a player thinks.
int FuzzStation::BlockingKeyboard::readKey() {
    // On leaving the loop, either a key is waiting or the script has run out, which is why Enter
    // may be pressed below. Silence met here is spent at once by moving the clock, ten time-outs
    // as ten times kByteTimeoutMs, and then cleared, or the line would wait through it a second
    // time.
    while (!station_.machine.keyboard.keyWaiting() && station_.playNext()) {
        if (station_.quietLeft_ > 0) {
            station_.machine.clock.advance(static_cast<std::uint64_t>(station_.quietLeft_) *
                                           kByteTimeoutMs);
            station_.quietLeft_ = 0;
        }
    }
    if (!station_.machine.keyboard.keyWaiting()) station_.pressEnterOnceScriptEnds();
    const int key = station_.machine.keyboard.readKey();
    // A negative result is no key and is not recorded.
    if (key >= 0) station_.keysRead_ += static_cast<char>(key);
    return key;
}

// The texts of asking again, which only a station that offers it sends.
bool isAskingAgainText(const std::string& text) {
    if (offeredExtension() == nullptr) return false;
    char copy[256];
    std::snprintf(copy, sizeof copy, "%s", text.c_str());
    NumberedShot shot;
    ShotAnswer answer;
    std::uint32_t number = 0;
    char* line = nullptr;
    int x = 0;
    std::uint8_t cells[kBoardSize];
    // A numbered chat is put back into plain form, so that its line meets the same limits of
    // length and characters as an ordinary one.
    if (parseChat(copy, number, line)) return isChatText(kChatPrefix + std::string(line));
    return parseShot(copy, shot) || parseAnswer(copy, answer) || parseSeen(copy, number) ||
           parseChatRead(copy, number) || parseColumnRequest(copy, x) ||
           parseColumn(copy, x, cells);
}

// The texts of the after-game, which only a station that offers it sends.
bool isAfterGameText(const std::string& text) {
    // A parser reads up to the first NUL: the whole text must be there.
    if (offeredAfterGame() == nullptr || text.find('\0') != std::string::npos) return false;
    const char* whole = text.c_str();
    unsigned game = 0;
    FleetCells cells{};
    Started started = Started::Not;
    return parseReveal(whole, game, cells) || parseRevealReceived(whole, game) ||
           parseNewGame(whole, game, started) || parseDeparture(whole, game);
}

// The extension texts are tried first, because below a keyword settles the matter: a text that
// begins with the READY, shot or peek keyword is judged by that rule alone and never falls through
// to the chat test.
bool isCatalogueText(const std::string& text) {
    if (isAskingAgainText(text) || isAfterGameText(text)) return true;
    if (text == kGiveUpText || text == kEndText) return true;
    if (startsWith(text, kReadyKeyword)) return isReadyText(text);
    if (startsWith(text, kShotKeyword)) {
        constexpr std::size_t kCell = lengthOf(kShotKeyword);
        return text.size() == kCell + 2 && isColumnLetter(text[kCell]) &&
               isRowDigit(text[kCell + 1]);
    }
    if (startsWith(text, kPeekKeyword)) {
        constexpr std::size_t kColumn = lengthOf(kPeekKeyword);
        return text.size() == kColumn + 1 && isColumnLetter(text[kColumn]);
    }
    if (text == kStackErrorText) return true;
    if (isReport(text, kHitReportFormat)) return true;
    if (isReport(text, kSunkReportFormat)) return true;
    return isChatText(text);
}

std::vector<std::string> sentTexts(const std::string& sent) {
    std::vector<std::string> texts;
    std::size_t i = 0;
    while (i < sent.size()) {
        const auto byte = static_cast<unsigned char>(sent[i]);
        // Raw cell values answer shots and peeks; '&' acknowledges a frame.
        if (byte < 16 || byte == kAcknowledgement) {
            ++i;
            continue;
        }
        // Either end mark closes a frame, whichever comes first. Without one the rest of the bytes
        // cannot be split, and the input fails.
        const std::size_t end = sent.find_first_of(std::string{kPlainEnd, kAcknowledgedEnd}, i);
        fuzzCheck(end != std::string::npos, "the station sent a frame without its end mark",
                  sent.substr(i));
        const std::string frame = sent.substr(i, end - i);
        i = end + 1;
        const std::string text = frame.substr(0, frame.find(kSeparator));
        // A frame that begins with its separator leaves an empty text. The two synchronisation
        // frames are accepted like that and not returned; any other goes on to the checks below.
        if (text.empty() && (frame == twice(kSyncText) || frame == twice(kSyncCloseText))) {
            continue;  // a synchronisation frame
        }
        // Without a separator, find gives npos and the text is the whole frame, so equal sizes
        // mean that none was there.
        fuzzCheck(text.size() < frame.size(), "the station sent a frame without '#'", frame);
        fuzzCheck(frame == twice(text), "the station sent a frame whose two copies differ", frame);
        fuzzCheck(isCatalogueText(text), "the station sent a text that is not in the catalogue",
                  text);
        texts.push_back(text);
    }
    return texts;
}

// The remainder makes every byte a valid state; kFleetStates must grow with the enumeration.
FleetState fleetStateFrom(std::uint8_t selector) {
    return static_cast<FleetState>(selector % kFleetStates);
}

void fillFleet(Board& board, FleetState state) {
    switch (state) {
        case FleetState::Intact:
            fillBoard(board, kValidFleet);
            break;
        case FleetState::LastSegmentStanding:
            fillBoard(board, kLastSegmentFleet);
            break;
        case FleetState::Sunk:
            fillBoard(board, kSunkFleet);
            break;
        case FleetState::UnderFire:
            fillBoard(board, kFleetUnderFire);
            break;
    }
}

// Three quarters of the selectors pick a common cell. The remaining 64 are spread over the byte
// range in steps of four: 0xC0 gives 0, 0xC1 gives 4, 0xFF gives 252.
std::uint8_t cellFrom(std::uint8_t selector) {
    if (selector < 0xC0) return kCommonCells[selector & 7];
    return static_cast<std::uint8_t>((selector - 0xC0) * 4);
}

void fillBoardFrom(Board& board, InputReader& input) {
    for (std::uint8_t& cell : board.cells) cell = cellFrom(input.byte());
    // Any byte gives a cursor on the board, counted along the row: 23 is x 3, y 2, and 255 is x 5,
    // y 5. The cells are counted the other way, down the columns.
    const std::uint8_t cursor = input.byte();
    board.curX = static_cast<std::int16_t>(cursor % kBoardSize);
    board.curY = static_cast<std::int16_t>(cursor / kBoardSize % kBoardSize);
}

// Every other value counts as ship, including hits, the cursor and values the game does not use.
bool isWaterForWalk(std::uint8_t cell) {
    return cell == CELL_WATER || cell == CELL_MISS || cell == CELL_SPLASH;
}

// A breadth-first search returning indices of x * kBoardSize + y, the start first. It is empty
// when the start is off the board or on water. Diagonal neighbours do not join.
std::vector<int> groupAt(const Board& board, int x, int y) {
    std::vector<int> group;
    if (!onBoard(x, y) || isWaterForWalk(board.get(x, y))) return group;
    bool seen[kBoardSize * kBoardSize] = {};
    std::deque<std::pair<int, int>> open = {{x, y}};
    seen[x * kBoardSize + y] = true;
    while (!open.empty()) {
        const auto [cx, cy] = open.front();
        open.pop_front();
        group.push_back(cx * kBoardSize + cy);
        const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& step : steps) {
            const int nx = cx + step[0];
            const int ny = cy + step[1];
            if (!onBoard(nx, ny) || seen[nx * kBoardSize + ny]) continue;
            if (isWaterForWalk(board.get(nx, ny))) continue;
            // Marked when queued rather than when visited, so a cell reached from two sides enters
            // the group once.
            seen[nx * kBoardSize + ny] = true;
            open.emplace_back(nx, ny);
        }
    }
    return group;
}

bool isRequiredFleet(const Board& board) {
    constexpr int kShipsOfSize[6] = {0, 4, 3, 2, 1, 1};
    int counted[6] = {};
    bool inCountedShip[kBoardSize * kBoardSize] = {};
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            const std::uint8_t cell = board.get(x, y);
            // A splash or a miss is water to the check, as it is to the walk.
            if (isWaterForWalk(cell) || inCountedShip[x * kBoardSize + y]) continue;
            const std::vector<int> group = groupAt(board, x, y);
            // Marking the whole group makes a ship count once, not once for each segment.
            for (int index : group) inCountedShip[index] = true;
            const std::size_t size = group.size();
            // Needed before the count, whose array ends at index 5. Two ships that touch side by
            // side form one group, so a 5 and a 4 joined give 9 and are refused here.
            if (size > 5) return false;
            ++counted[size];
        }
    }
    for (int size = 1; size <= 5; ++size) {
        if (counted[size] != kShipsOfSize[size]) return false;
    }
    return true;
}

int countCells(const Board& board, std::uint8_t value) {
    int found = 0;
    for (std::uint8_t cell : board.cells) found += cell == value ? 1 : 0;
    return found;
}

// The extension is static because the game keeps a pointer to it after this returns. It therefore
// also outlives one input, and the reset clears what the last one left.
void offerAskingAgain() {
    static AskingAgain extension;
    extension.reset();
    installLineExtension(&extension);
    notePeerOffersExtension();
}

// Each call returns the same object, reset, so a reference from an earlier call sees the new
// state.
AfterGameExtension& offerAfterGame() {
    static AfterGameExtension afterGame;
    offerAskingAgain();
    afterGame.reset();
    installAfterGame(&afterGame);
    notePeerOffers(ReadyWord::AfterGame);
    return afterGame;
}
