/*
 * Keeps one pointer to the installed extension and gates its use on the READY flags in turnOrder.
 */
#include "game/line_extension.h"

#include "game/turn_order.h"

namespace {

LineExtension* installed = nullptr;

}  // namespace

void installLineExtension(LineExtension* extension) {
    installed = extension;
}

LineExtension* offeredExtension() {
    return installed;
}

LineExtension* agreedExtension() {
    return turnOrder.peerOffersExtension ? installed : nullptr;
}

LineExtension* listeningExtension() {
    // An offer outweighs a refusal, whichever came first.
    if (turnOrder.peerRefusesExtension && !turnOrder.peerOffersExtension) return nullptr;
    return installed;
}
