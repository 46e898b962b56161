#pragma once
// The words of READY, each agreed by itself. Our READY carries the words of
// what this station offers: the installed line extension's
// (game/line_extension.h), the installed after-game's (game/after_game.h)
// and those set here. A word counts as agreed once
// the other station has shown that it offers it too; a station that offers
// nothing speaks the game's own protocol, byte for byte.

#include "link/catalogue.h"

enum class Offer : std::uint8_t { Withheld, Made };

// What this station offers besides the line extension's word, for words
// that need no frames of their own; set at start-up, withheld until then.
void setReadyWordOffer(ReadyWord word, Offer offer);
// Every word set here withheld again, as at program start.
void withholdReadyWords();
// Whether our READY carries the word.
bool weOffer(ReadyWord word);

// What the other station has shown of the word: one of its READYs (or a
// frame only a station that offers it sends) offered it; a READY of its
// arrived whole without it.
void notePeerOffers(ReadyWord word);
void notePeerRefuses(ReadyWord word);
bool peerOffers(ReadyWord word);
bool peerRefuses(ReadyWord word);

// Both stations offer it.
bool agreed(ReadyWord word);

// The word as it travels.
std::string_view readyWordText(ReadyWord word);
