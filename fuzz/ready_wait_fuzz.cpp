// Fuzz target: the READY exchange after placement, with whatever the other
// station sends while the order is agreed. An exchange that ends must have
// decided who shoots, and set the turn to match.

#include <string>

#include "fuzz/harness.h"
#include "game/game_state.h"
#include "game/ready_wait.h"
#include "game/turn_order.h"
#include "link/catalogue.h"

namespace {

std::uint32_t readToken(InputReader& input) {
    std::uint32_t token = 0;
    for (int i = 0; i < 4; ++i) token = token << 8 | input.byte();
    return token;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const std::uint8_t options = input.byte();
    FuzzStation station;
    station.machine.host.token = readToken(input);
    fillFleet(ownBoard, FleetState::Intact);
    // The other station's READY may have been acted on during placement.
    if ((options & 1) != 0) {
        turnOrder.heardPeer = true;
        turnOrder.peerIsBare = (options & 2) != 0;
        turnOrder.peerClaim = (options & 4) != 0 ? Claim::FinishedSecond : Claim::FinishedFirst;
        turnOrder.peerToken = readToken(input);
    }
    const FuzzStation::Ending ending = station.run(readScript(input), [] { exchangeReady(); });
    const std::vector<std::string> texts = sentTexts(station.takeSent());
    bool sentReady = false;
    for (const std::string& text : texts)
        sentReady = sentReady || text.rfind(kReadyKeyword, 0) == 0;
    if (ending == FuzzStation::Ending::Returned) {
        fuzzCheck(sentReady || station.cableCut(), "the exchange ended without sending our READY");
        const Order order = decideOrder();
        fuzzCheck(order != Order::Undecided, "the exchange ended with the order undecided");
        fuzzCheck((myTurn != 0) == (order == Order::Shoot), "the turn does not match the order");
        fuzzCheck(receivingAlreadyBegun == turnOrder.peerShooting,
                  "shots that came during the exchange were not carried over");
        if (!receivingAlreadyBegun) fuzzCheck(shotIndex == 0, "the shot count was not restarted");
    }
    return 0;
}
