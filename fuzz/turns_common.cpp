#include <string>

#include "fuzz/harness.h"
#include "game/game_state.h"
#include "game/ready_wait.h"
#include "game/turn_order.h"
#include "game/turns.h"
#include "link/catalogue.h"

namespace {

// The peek goes column by column, A to J, and only once in a run; a request
// whose acknowledgement was lost goes again before the next column.
void checkPeekRequests(const std::vector<std::string>& texts, bool peekAlreadyUsed) {
    char last = 0;
    for (const std::string& text : texts) {
        if (text.rfind(kPeekKeyword, 0) != 0) continue;
        fuzzCheck(!peekAlreadyUsed, "the board was peeked at twice in one run", text);
        const char column = text[lengthOf(kPeekKeyword)];
        fuzzCheck(
            column == last || column == last + 1 || (last == 0 && column == kFirstColumnLetter),
            "the peek requests skipped or went back a column", text);
        last = column;
    }
}

}  // namespace

void fuzzTurns(const std::uint8_t* data, std::size_t size, FirstHalfTurn first) {
    InputReader input(data, size);
    const std::uint8_t options = input.byte();
    FuzzStation station;
    fillFleet(ownBoard, fleetStateFrom(options));
    const bool peekAlreadyUsed = (options & 0x04) != 0;
    peekUsed = peekAlreadyUsed ? 1 : 0;
    turnOrder.sent = true;
    turnOrder.heardPeer = true;
    myTurn = first == FirstHalfTurn::Shooting ? 1 : 0;
    // Shots that came while the order was being agreed carry on the first
    // receiving half-turn.
    if (first == FirstHalfTurn::Receiving && (options & 0x08) != 0) {
        receivingAlreadyBegun = true;
        turnOrder.peerShooting = true;
        shotIndex = static_cast<std::uint16_t>(input.byte() % 3);
    }
    const std::uint8_t cursor = input.byte();
    // The top bit: the other station offered asking again; bit 4 of the
    // options: the after-game too, so that an end waits for the choice.
    if ((options & 0x10) != 0) {
        offerAfterGame();
    } else if ((cursor & 0x80) != 0) {
        offerAskingAgain();
    }
    targetBoard.curX = static_cast<std::int16_t>(cursor % kBoardSize);
    targetBoard.curY = static_cast<std::int16_t>(cursor / kBoardSize % kBoardSize);

    const FuzzStation::Ending ending = station.run(readScript(input), [] { playTurns(); });
    const std::vector<std::string> texts = sentTexts(station.takeSent());
    checkPeekRequests(texts, peekAlreadyUsed);
    if (ending == FuzzStation::Ending::Returned) {
        fuzzCheck(countCells(ownBoard, CELL_SHIP) == 0, "the turns ended with a segment afloat");
        fuzzCheck(station.cableCut() || (!texts.empty() && texts.back() == kEndText),
                  "the lost game did not end with END");
    }
}
