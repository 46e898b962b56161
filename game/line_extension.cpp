#include "game/line_extension.h"

#include "game/game_state.h"

namespace {

LineExtension* installed = nullptr;

}  // namespace

void installLineExtension(LineExtension* extension) {
    installed = extension;
}

void notePeerOffersExtension() {
    theGame.peerExtension.offers = true;
}

void notePeerRefusesExtension() {
    theGame.peerExtension.refuses = true;
}

bool peerOffersExtension() {
    return theGame.peerExtension.offers;
}

LineExtension* offeredExtension() {
    return installed;
}

LineExtension* agreedExtension() {
    return theGame.peerExtension.offers ? installed : nullptr;
}

LineExtension* listeningExtension() {
    const PeerExtension& peer = theGame.peerExtension;
    if (peer.refuses && !peer.offers) return nullptr;
    return installed;
}
