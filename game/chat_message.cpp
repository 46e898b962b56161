#include "game/chat_message.h"

#include <cstring>

#include "game/game_events.h"
#include "game/line_extension.h"
#include "link/framing.h"
#include "screen/chat_entry.h"
#include "screen/message_panel.h"

namespace {

constexpr char kChatKeyword[] = "MENSAGE ";

}  // namespace

void composeMessage() {
    char chatBuffer[100] = {};
    std::memcpy(chatBuffer, kChatKeyword, sizeof kChatKeyword - 1);
    char* text = chatBuffer + sizeof kChatKeyword - 1;
    tellAsked(Prompt::ChatLine);
    editLine(53, 470, text);
    logMessage("<ME>", text, 14);
    if (LineExtension* extension = agreedExtension()) {
        extension->sendChat(text);
    } else {
        sendMessage(chatBuffer);
    }
    drawMessagePanel();
}
