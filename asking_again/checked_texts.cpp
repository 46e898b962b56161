#include "asking_again/checked_texts.h"

#include <cstdio>

#include "asking_again/frames.h"
#include "game/ready_words.h"
#include "link/catalogue.h"
#include "link/framing.h"
#include "link/text_check.h"

void sendText(const char* text) {
    if (!agreed(ReadyWord::TextCheck)) {
        sendMessage(text);
        return;
    }
    // The longest text of the line with its check, both copies and the
    // marks, is what a receive takes.
    char checked[kReceiveCapacity + 1];
    std::snprintf(checked, sizeof checked, "%s", text);
    if (!appendTextCheck(checked, sizeof checked)) return;
    sendMessage(checked);
}

bool takeCopy(char* copy) {
    if (!weOffer(ReadyWord::TextCheck)) return true;
    if (stripTextCheck(copy)) {
        // Only a station that offers the check sends one.
        notePeerOffers(ReadyWord::TextCheck);
        return true;
    }
    return !peerOffers(ReadyWord::TextCheck);
}

bool takeWholeText(const char* received, char* text, std::size_t size) {
    return wholeText(received, text, size) && takeCopy(text);
}
