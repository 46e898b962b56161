#include "game/line_extension.h"

namespace {

LineExtension* installed = nullptr;
bool peerOffers = false;
bool peerRefuses = false;

}  // namespace

void installLineExtension(LineExtension* extension) {
    installed = extension;
}

void notePeerOffersExtension() {
    peerOffers = true;
}

void notePeerRefusesExtension() {
    peerRefuses = true;
}

bool peerOffersExtension() {
    return peerOffers;
}

void resetExtensionAgreement() {
    peerOffers = false;
    peerRefuses = false;
}

LineExtension* offeredExtension() {
    return installed;
}

LineExtension* agreedExtension() {
    return peerOffers ? installed : nullptr;
}

LineExtension* listeningExtension() {
    if (peerRefuses && !peerOffers) return nullptr;
    return installed;
}
