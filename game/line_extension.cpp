/*
 * Holds the single installed extension and decides, from what the other station's READY words
 * showed, whether callers get it or nullptr.
 */
#include "game/line_extension.h"

#include "game/ready_words.h"

namespace {

LineExtension* installed = nullptr;

}  // namespace

void installLineExtension(LineExtension* extension) {
    installed = extension;
}

void notePeerOffersExtension() {
    if (installed != nullptr) notePeerOffers(installed->readyWord());
}

void notePeerRefusesExtension() {
    if (installed != nullptr) notePeerRefuses(installed->readyWord());
}

bool peerOffersExtension() {
    return installed != nullptr && peerOffers(installed->readyWord());
}

LineExtension* offeredExtension() {
    return installed;
}

LineExtension* agreedExtension() {
    return peerOffersExtension() ? installed : nullptr;
}

// Before any READY has come, agreedExtension gives nullptr but this gives the extension. A noted
// refusal withholds it only while no offer was noted too.
LineExtension* listeningExtension() {
    if (installed == nullptr) return nullptr;
    const ReadyWord word = installed->readyWord();
    if (peerRefuses(word) && !peerOffers(word)) return nullptr;
    return installed;
}
