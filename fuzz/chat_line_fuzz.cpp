// Fuzz target: typing a chat line while the line keeps bringing messages.
// The line that goes out must be what the player sees logged, and never
// carry a byte that would break its frame.

#include <cstring>
#include <string>

#include "fuzz/harness.h"
#include "game/chat_message.h"
#include "game/game_state.h"
#include "link/catalogue.h"
#include "screen/chat_entry.h"
#include "screen/message_panel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const std::uint8_t options = input.byte();
    FuzzStation station;
    fillFleet(ownBoard, fleetStateFrom(options));
    const FuzzStation::Ending ending = station.run(readScript(input), [] { composeMessage(); });
    const std::vector<std::string> texts = sentTexts(station.takeSent());
    if (ending != FuzzStation::Ending::Returned || station.cableCut()) return 0;
    fuzzCheck(!texts.empty() && texts.back().rfind(kChatPrefix, 0) == 0,
              "a finished chat line was not sent last");
    const std::string typed = texts.back().substr(lengthOf(kChatPrefix));
    fuzzCheck(typed.size() <= static_cast<std::size_t>(kChatMaxChars), "a chat line is too long",
              typed);
    const std::string logged = std::string("<ME> ") + typed;
    const LogLine& newest = MessageLog[kLogLines - 1];
    fuzzCheck(logged.compare(0, kLogTextBytes - 1, newest.text) == 0 && newest.colour == 14,
              "the chat line sent is not the one logged", newest.text);
    return 0;
}
