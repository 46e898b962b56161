// Fuzz target: the dispatcher on an arbitrary byte stream, from any state
// the game can be in when it runs: either side of the turn order, any
// fleet a battle can leave, and whatever the other station's answers have
// painted on the target board.

#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz/harness.h"
#include "game/dispatcher.h"
#include "game/game_state.h"
#include "game/line_extension.h"
#include "game/turn_order.h"
#include "link/framing.h"
#include "screen/console.h"

namespace {

enum class Entry { Poll, ServeUntilDeadline, ActOnBuffer };
constexpr int kEntries = 3;
constexpr int kMostPolls = 32;

// Shots answered so far in this input.
int shotsLanded = 0;

bool isOwnBoardCell(std::uint8_t cell) {
    return cell == CELL_WATER || cell == CELL_SHIP || cell == CELL_HIT || cell == CELL_SPLASH;
}

void checkResult(PollResult result, const Board& ownBefore, std::uint16_t shotsBefore,
                 Entry entry) {
    const int shipsBefore = countCells(ownBefore, CELL_SHIP);
    switch (result) {
        case PollResult::KeyWaiting:
            fuzzCheck(kbhit() != 0, "a poll said a key was waiting when none was");
            break;
        case PollResult::GotShot:
            fuzzCheck(shotIndex == shotsBefore + 1, "an answered shot was not counted once");
            fuzzCheck(turnPhase != TurnPhase::NotReceiving, "a shot out of turn was answered");
            // The dispatcher alone never begins a new half-turn, so every
            // shot of an input lands in the same one, whatever its number.
            fuzzCheck(++shotsLanded <= kShotsPerTurn, "more than three shots in a half-turn");
            break;
        case PollResult::GotReady:
            fuzzCheck(myTurn == 0 && turnOrder.heardPeer, "a READY left the turn order unset");
            break;
        case PollResult::GotChat:
        case PollResult::GotHitReport:
        case PollResult::GotSunkReport:
            break;
        case PollResult::DeadlinePassed:
            fuzzCheck(entry == Entry::ServeUntilDeadline, "a deadline passed with none set");
            break;
        case PollResult::NothingToDo:
            fuzzCheck(entry == Entry::ActOnBuffer, "a poll returned with nothing done");
            break;
        default:
            fuzzFailure("the dispatcher returned an unknown code",
                        std::to_string(static_cast<int>(result)));
    }
    fuzzCheck(std::all_of(std::begin(ownBoard.cells), std::end(ownBoard.cells), isOwnBoardCell),
              "a shot left a value on our board that no shot makes");
    fuzzCheck(countCells(ownBoard, CELL_SHIP) <= shipsBefore, "a shot added a ship segment");
    fuzzCheck(result == PollResult::GotShot ||
                  std::equal(std::begin(ownBoard.cells), std::end(ownBoard.cells),
                             std::begin(ownBefore.cells)),
              "our board changed without a shot being answered");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const std::uint8_t options = input.byte();
    const auto entry = static_cast<Entry>(options % kEntries);
    FuzzStation station;
    shotsLanded = 0;
    turnOrder.sent = (options & 0x04) != 0;
    turnOrder.heardPeer = (options & 0x08) != 0;
    myTurn = (options & 0x10) != 0 ? 1 : 0;
    // Where the game stands for those flags: placing until our READY is
    // out, then agreeing the order until we hear the other's, then
    // shooting or receiving by whose turn it is.
    if (!turnOrder.sent) {
        turnPhase = TurnPhase::NotReceiving;
    } else if (!turnOrder.heardPeer) {
        turnPhase = TurnPhase::AgreeingOrder;
    } else {
        turnPhase = myTurn != 0 ? TurnPhase::NotReceiving : TurnPhase::Receiving;
    }
    fillFleet(ownBoard, fleetStateFrom(static_cast<std::uint8_t>(options >> 5)));
    // What the other station has answered so far, any cell values at all.
    if ((options & 0x80) != 0) {
        fillBoardFrom(targetBoard, input);
        for (std::uint8_t& cell : targetBoard.cells) cell &= 0x0F;
    } else {
        const std::uint8_t cursor = input.byte();
        targetBoard.curX = static_cast<std::int16_t>(cursor % kBoardSize);
        targetBoard.curY = static_cast<std::int16_t>(cursor / kBoardSize % kBoardSize);
    }
    // The top bit offers asking again, as a salvo station that heard the
    // other's offer would; the next bit the after-game as well, in the
    // second game, where the end of the first may still be speaking.
    const std::uint8_t deadlineByte = input.byte();
    if ((deadlineByte & 0xC0) == 0xC0) {
        offerAfterGame().beginNextGame();
    } else if ((deadlineByte & 0x80) != 0) {
        offerAskingAgain();
    }
    const std::uint64_t deadlineMs =
        station.machine.clock.nowMs() + static_cast<std::uint64_t>(deadlineByte & 0x3F) * 40;
    std::string buffered;
    if (entry == Entry::ActOnBuffer) buffered = input.take(input.byte());
    std::vector<Event> script = readScript(input);

    station.run(std::move(script), [&] {
        if (entry == Entry::ActOnBuffer) {
            std::memset(rxBuffer, 0, sizeof rxBuffer);
            std::memcpy(rxBuffer, buffered.data(), std::min(buffered.size(), sizeof rxBuffer - 1));
            const Board before = ownBoard;
            const std::uint16_t shots = shotIndex;
            checkResult(actOnMessage(), before, shots, entry);
            return;
        }
        for (int poll = 0; poll < kMostPolls; ++poll) {
            const Board before = ownBoard;
            const std::uint16_t shots = shotIndex;
            const PollResult result =
                entry == Entry::Poll ? pollRemote() : serveLineUntil(deadlineMs);
            checkResult(result, before, shots, entry);
            if (result == PollResult::KeyWaiting) getch();
            if (result == PollResult::DeadlinePassed) return;
        }
    });
    sentTexts(station.takeSent());
    return 0;
}
