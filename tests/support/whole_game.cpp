#include "tests/support/whole_game.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <stdexcept>

#include "board/board.h"
#include "game/main_routine.h"
#include "game/turn_order.h"
#include "link/catalogue.h"
#include "screen/keys.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"
#include "testing/player_keys.h"
#include "tests/support/scripted_peer.h"

namespace {

// A game still going after this long on the fake clock is stuck.
constexpr std::uint64_t kPatienceMs = 60 * 60 * 1000;
constexpr int kShotsPerTurn = 3;

// The other station hides the player's fleet upside down.
const BoardRows& kOtherFleet = kValidFleetUpsideDown;

struct Cell {
    int x;
    int y;
};

std::vector<Cell> cellsOf(const BoardRows& rows, char kind) {
    std::vector<Cell> cells;
    for (int y = 0; y < kBoardSize; ++y) {
        for (int x = 0; x < kBoardSize; ++x) {
            if (rows[static_cast<std::size_t>(y)][x] == kind) cells.push_back({x, y});
        }
    }
    return cells;
}

std::string frame(const std::string& text, char end) {
    return text + kSeparator + text + kSeparator + end;
}

// The other station: the scripted peer answers shots and acknowledges; this
// adds the synchronisation, READY, its reports, its own shots and chat, and
// END once its fleet is gone.
class OtherStation {
  public:
    explicit OtherStation(FakeMachine& machine) : peer_(machine) {
        fillBoard(peer_.board, kOtherFleet);
        peer_.onText = [this](const std::string& text) { heard(text); };
        // A hit on the five-ship, a lone segment sunk, then water only.
        shots_ = {{0, 0}, {0, 6}};
        for (Cell cell : cellsOf(kValidFleet, '.')) shots_.push_back(cell);
    }

    // The station waits for shot `number` of the other's half-turn; it
    // asks again after every message it acts on.
    void atReceivingPrompt(int number) {
        if (number == shotSentFor_) return;
        if (!chatted_) {
            chatted_ = true;
            peer_.send(std::string(kChatPrefix) + "boa sorte");
        }
        const Cell cell = shots_.front();
        shots_.pop_front();
        char shot[8];
        std::snprintf(shot, sizeof shot, kShotFormat, kFirstColumnLetter + cell.x,
                      kFirstRowDigit + cell.y);
        shotSentFor_ = number;
        peer_.send(shot);
    }
    void atShootingPrompt() { shotSentFor_ = -1; }

    const std::string& sent() const { return peer_.sent; }

  private:
    void heard(const std::string& text) {
        if (text.empty()) {
            // The station's search: one frame of ours ends it.
            if (!synchronised_) peer_.send(kSyncText);
            synchronised_ = true;
        } else if (text.rfind(kReadyKeyword, 0) == 0) {
            // Placed after the station's player: the station shoots first.
            char ready[kReadyTextSize];
            std::snprintf(ready, sizeof ready, kReadyFormat,
                          static_cast<int>(Claim::FinishedSecond), 4242u, 1, "");
            if (!readySent_) peer_.send(ready);
            readySent_ = true;
        } else if (text.rfind(kShotKeyword, 0) == 0 && text.size() >= 6) {
            reportShot(text[4] - kFirstColumnLetter, text[5] - kFirstRowDigit);
        }
    }

    void reportShot(int x, int y) {
        Board& board = peer_.board;
        if (board.get(x, y) == CELL_HIT) {
            const bool afloat = board.walkShip(x, y, WalkMode::IntactSegments) != 0;
            const char size = static_cast<char>('0' + board.walkShip(x, y, WalkMode::Size));
            char report[48];
            std::snprintf(report, sizeof report, afloat ? kHitReportFormat : kSunkReportFormat,
                          size);
            peer_.send(report);
        }
        if (++shotsThisTurn_ < kShotsPerTurn) return;
        shotsThisTurn_ = 0;
        if (!board.contains(CELL_SHIP)) peer_.sendRaw(frame(kEndText, kAcknowledgedEnd));
    }

    ScriptedPeer peer_;
    std::deque<Cell> shots_;
    int shotSentFor_ = -1;
    int shotsThisTurn_ = 0;
    bool synchronised_ = false;
    bool readySent_ = false;
    bool chatted_ = false;
};

// The station's player: steers the cursor a key at a time towards the
// cell its plan wants, wherever the game shows the cursor. Its keys go to
// the machine's keyboard, which the cable's waits watch too.
class Player final : public GameObserver, public KeyboardSurface {
  public:
    Player(FakeMachine& machine, OtherStation& other, const EventWatch& watch)
        : machine_(machine), other_(other), watch_(watch) {
        const std::vector<Cell> fleet = cellsOf(kValidFleet, 'S');
        // The last segment first goes where it joins two ships.
        placing_.assign(fleet.begin(), fleet.end() - 1);
        placing_.push_back({2, 4});
        placing_.push_back(fleet.back());
        // A miss at the start of every other turn, so that the last hit
        // is the last shot of a turn.
        const std::vector<Cell> otherShips = cellsOf(kOtherFleet, 'S');
        std::deque<Cell> hits(otherShips.begin(), otherShips.end());
        for (int shot = 0; !hits.empty(); ++shot) {
            if (shot % (2 * kShotsPerTurn) == 0) {
                aiming_.push_back({1 + shot / kShotsPerTurn, 0});
            } else {
                aiming_.push_back(hits.front());
                hits.pop_front();
            }
        }
    }

    void onGameEvent(const GameEvent& event) override {
        if (watch_) watch_(event);
        if (event.kind == GameEventKind::Asked) return asked(event);
        if (event.kind != GameEventKind::CursorShown) return;
        if (event.board == BoardName::Target && !chatted_) {
            chatted_ = true;
            machine_.keyboard.type(keyString(kChatKey) + "ola a todos" + kEnterKey);
            return;
        }
        std::deque<Cell>* plan = prompt_ == Prompt::PlaceSegment ? &placing_
                                 : prompt_ == Prompt::Aim        ? &aiming_
                                                                 : nullptr;
        if (plan == nullptr || plan->empty()) return;
        steer(*plan, event.x, event.y);
    }

    bool keyWaiting() override {
        keepPatience();
        return machine_.keyboard.keyWaiting();
    }
    int readKey() override {
        keepPatience();
        return machine_.keyboard.readKey();
    }

  private:
    void asked(const GameEvent& event) {
        switch (event.prompt) {
            case Prompt::PlaceSegment:
            case Prompt::Aim:
                prompt_ = event.prompt;
                if (event.prompt == Prompt::Aim) other_.atShootingPrompt();
                break;
            case Prompt::Receive:
                prompt_ = event.prompt;
                other_.atReceivingPrompt(event.number);
                break;
            case Prompt::FleetRefused:
                machine_.keyboard.typeWhenIdle("x");
                break;
            case Prompt::EnterToLeave:
                machine_.keyboard.typeWhenIdle(kEnterKey);
                break;
            default:
                break;
        }
    }

    // One key: an arrow towards the planned cell, or Enter on it.
    void steer(std::deque<Cell>& plan, int x, int y) {
        const Cell to = plan.front();
        const std::string arrows = arrowsBetween(x, y, to.x, to.y);
        if (arrows.empty()) {
            plan.pop_front();
            machine_.keyboard.type(kEnterKey);
        } else {
            machine_.keyboard.type(arrows.substr(0, kRightKey.size()));
        }
    }

    void keepPatience() {
        if (machine_.clock.nowMs() > kPatienceMs) throw std::runtime_error("the game is stuck");
    }

    FakeMachine& machine_;
    OtherStation& other_;
    const EventWatch& watch_;
    Prompt prompt_ = Prompt::AwaitPeer;
    std::deque<Cell> placing_;
    std::deque<Cell> aiming_;
    bool chatted_ = false;
};

}  // namespace

WholeGame playWholeGame(const EventWatch& watch) {
    WholeGame game;
    FakeMachine machine;
    resetTurnOrder();
    std::string sent;
    OtherStation other(machine);
    // Every byte the station writes, before the other station reads it.
    auto otherReads = machine.peer().onReceive;
    machine.peer().onReceive = [&sent, otherReads](MemoryCableEnd& self,
                                                   const std::string& written) {
        sent += written;
        otherReads(self, written);
    };
    Player player(machine, other, watch);
    addGameObserver(&player);
    surfaces().keyboard = &player;
    try {
        runGame();
    } catch (const GameExit& exit) {
        game.exitStatus = exit.status;
    } catch (const std::runtime_error& stuck) {
        game.trouble = stuck.what();
    }
    removeGameObserver(&player);
    resetTurnOrder();
    game.shown = machine.transcript.lines;
    game.events = machine.transcript.events;
    game.sent = sent;
    game.received = other.sent();
    return game;
}
