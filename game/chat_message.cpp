/*
 * Types the text straight in behind the chat prefix in one buffer, so that the log and an agreed
 * extension get the bare text, while sendMessage gets prefix and text as one string.
 */
#include "game/chat_message.h"

#include <cstring>

#include "game/game_events.h"
#include "game/line_extension.h"
#include "link/catalogue.h"
#include "link/framing.h"
#include "screen/chat_entry.h"
#include "screen/message_panel.h"

void composeMessage() {
    char chatBuffer[100] = {};
    std::memcpy(chatBuffer, kChatPrefix, lengthOf(kChatPrefix));
    char* text = chatBuffer + lengthOf(kChatPrefix);
    tellAsked(Prompt::ChatLine);
    editLine(53, 470, text, kReservedInTexts);
    logMessage("<ME>", text, 14);
    if (LineExtension* extension = agreedExtension()) {
        extension->sendChat(text);
    } else {
        sendMessage(chatBuffer);
    }
    drawMessagePanel();
}
