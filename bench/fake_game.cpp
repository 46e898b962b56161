/*
 * Plays one whole game of the station's real code against a scripted other station, on a clock
 * that moves only when something sleeps, and counts the heap allocations the game makes. The game
 * drives everything: each status line it writes to its transcript tells World which prompt is
 * showing, and World takes the next step of its script, as keys to be typed or bytes to be
 * delivered at a later moment. Sleeping advances the clock and delivers what has fallen due. The
 * harness's own work runs inside HarnessScope, which keeps it apart from the game's count. The
 * game may end through an exception, GameExit or StuckGame, caught in playFakeGame.
 */
#include "bench/fake_game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/heap_count.h"
#include "board/board.h"
#include "game/answers.h"
#include "game/main_routine.h"
#include "game/turn_order.h"
#include "link/line.h"
#include "link/port.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "testing/memory_cable.h"
#include "testing/player_keys.h"

namespace {

using heapcount::HarnessScope;

// A game that has not ended after this long on the fake clock is stuck.
constexpr std::uint64_t kFakeTimeLimitMs = 60 * 60 * 1000;
constexpr int kPlayerPauseMs = 150;   // a player's look before typing
constexpr int kHitTonesMs = 150;      // three 50 ms tones before a hit's report
constexpr int kAcknowledgeMs = 500;   // before the '&' of a '$' frame
constexpr int kPeekPaceMs = 25;       // between the cells of a peek answer
constexpr int kPeerPlacingMs = 2500;  // the other player finishes placing this much later

// The station places kValidFleet; the other station hides the same fleet
// upside down.
const BoardRows& kPeerFleet = kValidFleetUpsideDown;

struct Cell {
    int x;
    int y;
};

// Cells come row by row, left to right. planPlacement relies on this order for its last cell and
// planShooting for the order of its later hits.
std::vector<Cell> shipCells(const BoardRows& rows) {
    std::vector<Cell> cells;
    for (int y = 0; y < kBoardSize; ++y) {
        for (int x = 0; x < kBoardSize; ++x) {
            if (rows[static_cast<std::size_t>(y)][x] == 'S') cells.push_back({x, y});
        }
    }
    return cells;
}

// The game's cursor is never read back: `cursor` is where the earlier keys should have left it,
// and it moves on here so that the next step starts from there.
std::string arrows(Cell& cursor, Cell to) {
    const std::string keys = arrowsBetween(cursor.x, cursor.y, to.x, to.y);
    cursor = to;
    return keys;
}

// frame("END", '$') gives "END#END#$": both copies, then the end mark, where '$' asks for an
// acknowledgement and '*' does not.
std::string frame(const std::string& text, char end) {
    return text + "#" + text + "#" + end;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// What the station's player does at a shooting prompt.
struct ShooterStep {
    // A Shot uses only `cell` and a Chat only `text`; the two peek steps use neither.
    enum Kind { Shot, Chat, Peek, ShowPeek } kind;
    Cell cell;
    const char* text;
};

// What happens at a receiving prompt: the other station shoots or chats,
// or the station's player chats.
struct ReceiverStep {
    enum Kind { PeerShot, PeerChat, PlayerChat } kind;
    Cell cell;
    const char* text;
};

// Thrown from timePassed, often deep inside one of the game's own waits, to get out of a game that
// would otherwise never return.
struct StuckGame {
    const char* why;
};

// The clock and the transcript call into World, and World holds both, so their calling methods are
// defined after it.
class World;

class WorldClock final : public ClockSurface {
  public:
    // World is still under construction when it passes itself here, so the reference may be kept
    // but not used yet.
    explicit WorldClock(World& world) : world_(world) {}
    std::uint64_t nowMs() override { return nowMs_; }
    void sleepMs(int delayMs) override;
    std::uint64_t startMs() const { return startMs_; }

  private:
    World& world_;
    std::uint64_t startMs_ = 1000;
    std::uint64_t nowMs_ = 1000;
};

// Keys come in groups, each visible from its moment on and only once the
// ones before it have been read: a group typed for a prompt is not lost to
// the prompt's own flush of the keyboard.
class WorldKeyboard final : public KeyboardSurface {
  public:
    explicit WorldKeyboard(WorldClock& clock) : clock_(clock) {}
    // The pause counts from now, but groups are released in the order queued: one due earlier than
    // the group before it still waits for that one.
    void typeAfter(int pauseMs, std::string keys) {
        pending_.push_back({clock_.nowMs() + static_cast<std::uint64_t>(pauseMs), std::move(keys)});
    }
    bool keyWaiting() override {
        HarnessScope harness;
        release();
        return !visible_.empty();
    }
    int readKey() override {
        HarnessScope harness;
        release();
        while (visible_.empty()) {
            // With nothing visible and nothing queued no key can come, so -1 is returned instead
            // of sleeping on to the time limit.
            if (pending_.empty()) return -1;  // the script has run out
            // Waiting for a key must move the clock, or the group would never fall due. It also
            // lets the other station's timed bytes arrive meanwhile. The sleep opens a
            // HarnessScope inside this one, so scopes have to nest.
            clock_.sleepMs(kByteTimeoutMs);
            release();
        }
        const int key = visible_.front();
        visible_.pop_front();
        return key;
    }

  private:
    struct Group {
        std::uint64_t atMs;
        std::string keys;
    };
    void release() {
        // One group at a time: the next stays hidden until the last key of this one has been read.
        if (!visible_.empty() || pending_.empty()) return;
        if (pending_.front().atMs > clock_.nowMs()) return;
        for (unsigned char key : pending_.front().keys) visible_.push_back(key);
        pending_.pop_front();
    }
    WorldClock& clock_;
    std::deque<Group> pending_;
    std::deque<std::uint8_t> visible_;
};

// The station's end of the in-memory cable, with the cable's own work
// (and the other station's answers, which run inside it) kept apart.
class HarnessLine final : public LineSurface {
  public:
    explicit HarnessLine(MemoryCableEnd& end) : end_(end) {}
    LineRead readByte(std::uint8_t& byte, int timeoutMs, KeyWake keyWake) override {
        HarnessScope harness;
        return end_.readByte(byte, timeoutMs, keyWake);
    }
    void writeBytes(const std::uint8_t* bytes, std::size_t count) override {
        HarnessScope harness;
        end_.writeBytes(bytes, count);
    }
    void setup() override {
        HarnessScope harness;
        end_.setup();
    }
    bool lost() override { return end_.lost(); }
    void holdConnection() override { end_.holdConnection(); }

  private:
    MemoryCableEnd& end_;
};

class SilentSpeaker final : public SpeakerSurface {
  public:
    // Returns at once and leaves the clock alone, so a tone takes no fake time here.
    void tone(int) override {}
    void silence() override {}
};

class WorldHost final : public HostSurface {
  public:
    bool closeRequested() override { return false; }
    void clearTextScreen() override {}
    void writeStdoutLine(const char*) override {}
    // The same token in every run keeps the games repeatable.
    std::uint32_t randomToken() override { return 31337; }
    [[noreturn]] void exitProcess(int status) override {
        // Counting stops before the throw, so that nothing done while the game unwinds is added to
        // its count.
        heapcount::stopCounting();
        throw GameExit{status};
    }
};

class WorldTranscript final : public TranscriptSurface {
  public:
    explicit WorldTranscript(World& world) : world_(world) {}
    void writeLine(const char* utf8, std::size_t length) override;

  private:
    World& world_;
};

class World {
  public:
    // Members are initialised in the order they are declared, not in the order listed here: the
    // clock must stay declared before the keyboard, both before the cable, and the cable before
    // the line that takes its end.
    World(FakeMachine& machine)
        : machine_(machine),
          clock_(*this),
          keyboard_(clock_),
          cable_(clock_, keyboard_),
          line_(cable_.endA()),
          transcript_(*this) {
        fillBoard(peerBoard_, kPeerFleet);
        // Runs inside the station's own write, so an answer sent with no delay is on the cable
        // before that write returns.
        cable_.endB().onReceive = [this](MemoryCableEnd& self, const std::string& written) {
            self.takeInbox();
            stationWrote(written);
        };
        planPlacement();
        planShooting();
        planReceiving();
        // The surfaces keep pointers into this World and the machine, so both must live until
        // runGame has ended.
        Surfaces& s = surfaces();
        s.clock = &clock_;
        s.keyboard = &keyboard_;
        s.speaker = &speaker_;
        s.video = &machine_.video;
        s.host = &host_;
        s.transcript = &transcript_;
        s.line = &line_;
    }

    FakeGameOutcome& outcome() { return outcome_; }
    std::uint64_t elapsedMs() { return clock_.nowMs() - clock_.startMs(); }
    WorldClock& clock() { return clock_; }

    // --- the station's transcript: what its player sees ------------------
    void stationLine(std::string_view line) {
        if (trace_)
            std::fprintf(stderr, "%6llu %.*s\n", static_cast<unsigned long long>(elapsedMs()),
                         static_cast<int>(line.size()), line.data());
        constexpr std::string_view kStatus = "status ";
        if (!startsWith(line, kStatus)) return;
        // Skips "status " and the two words after it. In "status 3 14 ENVIAR TIRO" the blank found
        // from index 7 is at 8 and the next at 11, so the text starts at 12.
        const std::string text(line.substr(line.find(' ', line.find(' ', 7) + 1) + 1));
        heapcount::setWhere(text.c_str());
        if (startsWith(text, "A SINCRONIZAR")) {
            // The count starts from zero when the station begins to synchronise, which leaves out
            // what the game allocates while starting up.
            heapcount::resetCounted();
            heapcount::startCounting();
        } else if (startsWith(text, "POSICIONE O CANO")) {
            if (placement_.empty()) return stuck("no segment left to place");
            const Cell cell = placement_.front();
            placement_.pop_front();
            keyboard_.typeAfter(1, arrows(ownCursor_, cell) + kEnterKey);
        } else if (startsWith(text, "BATOTA")) {
            keyboard_.typeAfter(100, "x");
        } else if (startsWith(text, "ENVIAR TIRO")) {
            atShootingPrompt();
        } else if (startsWith(text, "A RECEBER o TIRO")) {
            // The prompt ends in the digit of the shot awaited, which lets atReceivingPrompt tell
            // a prompt shown again from a new one.
            atReceivingPrompt(text.back() - '0');
        } else if (text.find("ENTER") != std::string::npos) {
            // This branch comes last, so a prompt named above that also mentions ENTER gets only
            // its own keys. A win is known only from this text.
            if (text.find("ganhou") != std::string::npos) outcome_.won = true;
            keyboard_.typeAfter(300, kEnterKey);
        }
    }

    // --- time passes: the other station's timed sends go out ------------
    void timePassed() {
        if (elapsedMs() > kFakeTimeLimitMs) throw StuckGame{"the game did not end"};
        // Sends are sorted by time, so the first one not yet due ends the loop. Each leaves the
        // queue before its bytes are delivered, so whatever the delivery sets off no longer finds
        // it there.
        while (!sends_.empty() && sends_.front().atMs <= clock_.nowMs()) {
            std::string bytes = std::move(sends_.front().bytes);
            sends_.pop_front();
            cable_.endA().deliver(bytes);
        }
    }

  private:
    struct Send {
        std::uint64_t atMs;
        std::string bytes;
    };

    // Keeps the first reason and types Escape and Enter to bring the game to an end, rather than
    // throwing from inside the transcript.
    void stuck(const char* why) {
        if (outcome_.trouble == nullptr) outcome_.trouble = why;
        keyboard_.typeAfter(kPlayerPauseMs, "\x1B\r");
    }

    // Bytes the other station puts on the line delayMs from now, after
    // anything it sent for the same moment; at once when delayMs is 0.
    void sendAfter(int delayMs, std::string bytes) {
        const std::uint64_t atMs = clock_.nowMs() + static_cast<std::uint64_t>(delayMs);
        // upper_bound places a send after those of the same moment. When a hit ends the game, its
        // report and END are both due 150 ms later, and the report, queued first, still goes
        // first.
        auto place =
            std::upper_bound(sends_.begin(), sends_.end(), atMs,
                             [](std::uint64_t at, const Send& send) { return at < send.atMs; });
        sends_.insert(place, Send{atMs, std::move(bytes)});
        if (delayMs == 0) timePassed();
    }

    void planPlacement() {
        const std::vector<Cell> cells = shipCells(kValidFleet);
        // The 25th segment first goes where it joins two ships: the fleet is
        // refused and that segment taken back, then the right one goes down.
        placement_.assign(cells.begin(), cells.end() - 1);
        // This makes 26 placements for 25 segments. The cell is tied to the layout of kValidFleet:
        // if the fleet changes, choose another that joins two ships.
        placement_.push_back({2, 4});
        placement_.push_back(cells.back());
    }

    void planShooting() {
        std::deque<Cell> hits;
        for (Cell cell : shipCells(kPeerFleet)) hits.push_back(cell);
        // Takes the cell out of `hits` as it plans the shot, so that no segment is shot at twice.
        // The cell must still be in `hits`, since the erase does not check. It is passed by value
        // because a caller may hand over hits.front(), the very element erased.
        auto hit = [&hits](Cell cell) {
            hits.erase(std::find_if(hits.begin(), hits.end(),
                                    [cell](Cell c) { return c.x == cell.x && c.y == cell.y; }));
            return ShooterStep{ShooterStep::Shot, cell, nullptr};
        };
        // Misses go to row 0, at columns 1, 2, 4, 6 and 8, which must stay water in kPeerFleet.
        auto water = [](int x) { return ShooterStep{ShooterStep::Shot, {x, 0}, nullptr}; };
        shooting_ = {
            {ShooterStep::Chat, {}, "ola do posto"},
            hit({0, 3}),  // a lone segment: sunk
            water(1),
            {ShooterStep::Peek, {}, nullptr},
            hit({2, 3}),
            {ShooterStep::ShowPeek, {}, nullptr},
            hit({0, 5}),
            hit({1, 5}),
            hit({3, 5}),
        };
        // Eight more turns: 20 hits, a miss at the start of every other turn;
        // the last shot of the last turn sinks the last ship.
        for (int turn = 0; turn < 8; ++turn) {
            for (int shot = 0; shot < 3; ++shot) {
                // The steps above hold six shots, five of them hits. These eight turns add 24
                // shots with a miss in turns 0, 2, 4 and 6, so 20 hits use up the remaining
                // segments.
                if (shot == 0 && turn % 2 == 0) {
                    shooting_.push_back(water(2 + turn));
                } else {
                    shooting_.push_back(hit(hits.front()));
                }
            }
        }
    }

    void planReceiving() {
        auto water = [](int index) {
            // Ten shots to a row from row 7 on: index 24 falls on column 4, row 9.
            return ReceiverStep{ReceiverStep::PeerShot, {index % 10, 7 + index / 10}, nullptr};
        };
        receiving_ = {
            {ReceiverStep::PeerChat, {}, "ola do outro"},
            {ReceiverStep::PeerShot, {9, 0}, nullptr},  // the four-ship: hit
            {ReceiverStep::PeerShot, {0, 6}, nullptr},  // a lone segment: sunk
            water(0),
            water(1),
            {ReceiverStep::PlayerChat, {}, "chat ao receber"},
            water(2),
            water(3),
        };
        // With the two shots at ships this makes 27, or nine turns of three, to go with the ten
        // turns in planShooting.
        for (int index = 4; index < 25; ++index) receiving_.push_back(water(index));
    }

    void atShootingPrompt() {
        if (shooting_.empty()) return stuck("no shooting step left");
        // Copied, because pop_front destroys the element that front() refers to. One step is used
        // per prompt; a chat or a peek fires no shot, so a turn can take more than three steps.
        const ShooterStep step = shooting_.front();
        shooting_.pop_front();
        switch (step.kind) {
            case ShooterStep::Shot:
                keyboard_.typeAfter(kPlayerPauseMs, arrows(targetCursor_, step.cell) + kEnterKey);
                break;
            case ShooterStep::Chat:
                keyboard_.typeAfter(kPlayerPauseMs, std::string("d") + step.text + kEnterKey);
                break;
            case ShooterStep::Peek:
                keyboard_.typeAfter(kPlayerPauseMs, "*");
                break;
            case ShooterStep::ShowPeek:
                keyboard_.typeAfter(kPlayerPauseMs, "?");
                break;
        }
    }

    // The prompt shows again after every message acted on; a shot already
    // on its way for this prompt is not sent twice.
    void atReceivingPrompt(int shotIndex) {
        if (peerBeaten_ || shotIndex == shotScheduledFor_) return;
        if (receiving_.empty()) return stuck("no receiving step left");
        const ReceiverStep step = receiving_.front();
        receiving_.pop_front();
        switch (step.kind) {
            case ReceiverStep::PeerShot: {
                // Column 9, row 0 becomes "TIROJ0": the game's own shot, without a number.
                char text[8] = {'T',
                                'I',
                                'R',
                                'O',
                                static_cast<char>('A' + step.cell.x),
                                static_cast<char>('0' + step.cell.y),
                                '\0'};
                sendAfter(kPlayerPauseMs, frame(text, '*'));
                shotScheduledFor_ = shotIndex;
                break;
            }
            case ReceiverStep::PeerChat:
                // A chat leaves shotScheduledFor_ alone, so when the prompt for the same shot
                // shows again the next step is taken, which may be the shot itself.
                sendAfter(kPlayerPauseMs, frame(std::string("MENSAGE ") + step.text, '*'));
                break;
            case ReceiverStep::PlayerChat:
                keyboard_.typeAfter(kPlayerPauseMs, std::string("d") + step.text + kEnterKey);
                break;
        }
    }

    // --- the other station hears the station -----------------------------
    void stationWrote(const std::string& bytes) {
        for (char byte : bytes) {
            const auto value = static_cast<unsigned char>(byte);
            // Between frames a control byte or '&' stands alone, as a cell value or an
            // acknowledgement. Once a frame has begun, the same bytes belong to it. Only values
            // below kCellValueLimit count as answered shots.
            if (incoming_.empty() && (value < 32 || byte == '&')) {
                if (value < kCellValueLimit) ++outcome_.shotsAnswered;
                continue;
            }
            incoming_ += byte;
            if (byte == '*' || byte == '$') {
                const std::string received = std::move(incoming_);
                // A string that has been moved from may still hold something, and an empty
                // incoming_ is what marks the gap between frames.
                incoming_.clear();
                // Only the first copy is read; "END#END#$" is heard as "END" with an
                // acknowledgement wanted.
                heardFrame(received.substr(0, received.find('#')), received.back() == '$');
            }
        }
    }

    void heardFrame(const std::string& text, bool wantsAcknowledgement) {
        if (wantsAcknowledgement) sendAfter(kAcknowledgeMs, "&");
        if (text.empty()) {
            // Only '#': the station looks for us. One frame of ours ends its search.
            if (!synchronised_) sendAfter(0, frame("########", '*'));
            synchronised_ = true;
        } else if (startsWith(text, "READY")) {
            if (!readySent_) sendAfter(kPeerPlacingMs, frame("READY 2 4242 1", '*'));
            readySent_ = true;
        } else if (startsWith(text, "TIRO") && text.size() >= 6) {
            answerShot(text[4] - 'A', text[5] - '0');
        } else if (startsWith(text, "PEEK") && text.size() >= 5) {
            const int x = text[4] - 'A';
            for (int y = 0; y < kBoardSize; ++y) {
                const char cell = static_cast<char>(peerBoard_.get(x, y));
                // The cells leave 525, 550 and so on up to 750 ms after the request, one raw byte
                // each, so the first follows the '&' due at 500 ms if the request asked for one.
                sendAfter(kAcknowledgeMs + kPeekPaceMs * (y + 1), std::string(1, cell));
            }
        }
    }

    void answerShot(int x, int y) {
        ++outcome_.shotsFired;
        const std::uint8_t result = peerBoard_.takeShot(x, y);
        sendAfter(0, std::string(1, static_cast<char>(result)));
        if (result == CELL_SHIP) {
            // Asked after takeShot, so that the segment just hit no longer counts: a lone segment
            // has none intact and is reported sunk.
            const bool intact = peerBoard_.walkShip(x, y, WalkMode::IntactSegments) != 0;
            // The size becomes a single digit, so it must stay below 10.
            const char size = static_cast<char>('0' + peerBoard_.walkShip(x, y, WalkMode::Size));
            const std::string report =
                intact ? std::string("COMP Acertou num barco de ") + size + " canos."
                       : std::string("AFUN Afundou um barco de ") + size + " canos.";
            sendAfter(kHitTonesMs, frame(report, '*'));
        }
        if (++shotsThisTurn_ == 3) {
            shotsThisTurn_ = 0;
            // Shot indexes start again with the next turn, so the last one scheduled must be
            // forgotten, or a prompt with the same index would get no shot.
            shotScheduledFor_ = -1;
            // Looked at only after a turn's third shot, which is why planShooting has the last
            // segment fall on the last shot of a turn.
            if (!peerBoard_.contains(CELL_SHIP)) {
                peerBeaten_ = true;
                sendAfter(kHitTonesMs, frame("END", '$'));
            }
        }
    }

    // SALVO_BENCH_TRACE=1 shows the station's transcript as the game goes.
    const bool trace_ = std::getenv("SALVO_BENCH_TRACE") != nullptr;
    FakeMachine& machine_;
    WorldClock clock_;
    WorldKeyboard keyboard_;
    MemoryCable cable_;
    HarnessLine line_;
    SilentSpeaker speaker_;
    WorldHost host_;
    WorldTranscript transcript_;
    FakeGameOutcome outcome_;

    Board peerBoard_{40, 20};
    std::deque<Send> sends_;
    // Bytes of the frame being received; empty between frames, which stationWrote depends on.
    std::string incoming_;
    bool synchronised_ = false;
    bool readySent_ = false;
    bool peerBeaten_ = false;
    int shotsThisTurn_ = 0;
    int shotScheduledFor_ = -1;

    std::deque<Cell> placement_;
    std::deque<ShooterStep> shooting_;
    std::deque<ReceiverStep> receiving_;
    // Both cursors must start where the game's own do. They are kept apart because placing and
    // shooting move over different boards.
    Cell ownCursor_{0, 0};
    Cell targetCursor_{0, 0};
};

void WorldClock::sleepMs(int delayMs) {
    HarnessScope harness;
    // The clock jumps the whole delay first, so bytes due partway through a long sleep arrive at
    // its end: a send due in 150 ms comes only after 500 when the game sleeps 500.
    nowMs_ += static_cast<std::uint64_t>(delayMs);
    world_.timePassed();
}

void WorldTranscript::writeLine(const char* utf8, std::size_t length) {
    HarnessScope harness;
    world_.stationLine(std::string_view(utf8, length));
}

}  // namespace

FakeGameOutcome playFakeGame() {
    // Declared outside the scopes below, so that both objects outlive the set-up scope and the
    // game can run between it and the tear-down one.
    std::unique_ptr<FakeMachine> machine;
    std::unique_ptr<World> world;
    {
        HarnessScope setUp;
        machine = std::make_unique<FakeMachine>();
        // The turn order is kept outside the World, so it is reset here, or an earlier game in the
        // same process could affect this one.
        resetTurnOrder();
        world = std::make_unique<World>(*machine);
    }
    // The game runs outside any harness scope: what it allocates is its own.
    try {
        runGame();
    } catch (const GameExit& exit) {
        world->outcome().exitStatus = exit.status;
    } catch (const StuckGame& stuck) {
        world->outcome().trouble = stuck.why;
    }
    // Needed when runGame returns or StuckGame ends it, since only exitProcess stops the count
    // itself.
    heapcount::stopCounting();
    // Everything is copied out before the World and the machine that hold it are destroyed.
    FakeGameOutcome outcome = world->outcome();
    outcome.fakeMs = world->elapsedMs();
    outcome.presents = machine->video.presents;
    outcome.allocations = heapcount::countedAllocations();
    {
        HarnessScope tearDown;
        machine.reset();
        world.reset();
    }
    return outcome;
}
