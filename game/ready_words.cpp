/*
 * Keeps this station's own offers in a table here and what the other station has shown in theGame,
 * so agreed() compares the two afresh at each call. The notes about the other station only set
 * flags and clear none. A word can therefore be both offered and refused, and agreed() looks at
 * the offer alone.
 */
#include "game/ready_words.h"

#include "game/after_game.h"
#include "game/game_state.h"
#include "game/line_extension.h"

namespace {

std::size_t indexOf(ReadyWord word) {
    return static_cast<std::size_t>(word);
}

// Value-initialised, so each word starts as Withheld, the enumerator with value 0.
std::array<Offer, kReadyWordCount> offers{};

PeerWord& peerWord(ReadyWord word) {
    return theGame.peerWords[indexOf(word)];
}

}  // namespace

void setReadyWordOffer(ReadyWord word, Offer offer) {
    offers[indexOf(word)] = offer;
}

void withholdReadyWords() {
    offers.fill(Offer::Withheld);
}

bool weOffer(ReadyWord word) {
    const LineExtension* extension = offeredExtension();
    if (extension != nullptr && extension->readyWord() == word) return true;
    const AfterGame* afterGame = offeredAfterGame();
    if (afterGame != nullptr && afterGame->readyWord() == word) return true;
    return offers[indexOf(word)] == Offer::Made;
}

void notePeerOffers(ReadyWord word) {
    peerWord(word).offers = true;
}

void notePeerRefuses(ReadyWord word) {
    peerWord(word).refuses = true;
}

bool peerOffers(ReadyWord word) {
    return peerWord(word).offers;
}

bool peerRefuses(ReadyWord word) {
    return peerWord(word).refuses;
}

bool agreed(ReadyWord word) {
    return weOffer(word) && peerOffers(word);
}

std::string_view readyWordText(ReadyWord word) {
    return kReadyWords[indexOf(word)];
}
