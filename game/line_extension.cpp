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
    if (installed == nullptr || !turnOrder.heardPeer || !turnOrder.peerOffersExtension) {
        return nullptr;
    }
    return installed;
}

LineExtension* listeningExtension() {
    if (turnOrder.heardPeer && !turnOrder.peerOffersExtension) return nullptr;
    return installed;
}
