/*
 * Plays the far end of the in-memory cable: what the station writes is cut into frames, recorded
 * and answered inside the receive callback itself. The automatic replies go out before onText
 * runs, so whatever a test adds there follows them.
 */
#include "tests/support/scripted_peer.h"

// The callback captures this, so the peer must stay at its address while the machine can still
// call it.
ScriptedPeer::ScriptedPeer(FakeMachine& machine) : machine_(machine) {
    machine.peer().onReceive = [this](MemoryCableEnd& self, const std::string& written) {
        self.takeInbox();
        take(written);
    };
}

void ScriptedPeer::send(const std::string& text) {
    sendRaw(text + "#" + text + "#*");
}

void ScriptedPeer::sendRaw(const std::string& bytes) {
    sent += bytes;
    machine_.cable.endA().deliver(bytes);
}

int ScriptedPeer::count(const std::string& prefix) const {
    int found = 0;
    for (const std::string& text : texts) found += text.rfind(prefix, 0) == 0 ? 1 : 0;
    return found;
}

void ScriptedPeer::take(const std::string& written) {
    for (char byte : written) {
        // Between frames, control bytes and '&' are dropped, so an acknowledgement does not become
        // the start of the next text.
        if (pending_.empty() && (static_cast<unsigned char>(byte) < 32 || byte == '&')) continue;
        pending_ += byte;
        if (byte != '*' && byte != '$') continue;
        const std::string frame = pending_;
        pending_.clear();
        const std::string text = frame.substr(0, frame.find('#'));
        texts.push_back(text);
        if (frame.back() == '$' && acknowledges) sendRaw("&");
        if (text.rfind("TIRO", 0) == 0 && text.size() >= 6) {
            const int x = text[4] - 'A';
            const int y = text[5] - '0';
            // The reply and the stored cell differ: water answers CELL_MISS but is kept as
            // CELL_SPLASH, and a ship answers CELL_SHIP but becomes CELL_HIT.
            std::uint8_t cell = board.get(x, y);
            std::uint8_t answer = cell;
            if (cell == CELL_WATER) {
                answer = CELL_MISS;
                board.set(x, y, CELL_SPLASH);
            } else if (cell == CELL_SHIP) {
                board.set(x, y, CELL_HIT);
            }
            sendRaw(std::string(1, static_cast<char>(answer)));
        }
        if (text.rfind("PEEK", 0) == 0 && text.size() >= 5) {
            std::string column;
            for (int y = 0; y < kBoardSize; ++y)
                column += static_cast<char>(board.get(text[4] - 'A', y));
            sendRaw(column);
        }
        if (onText) onText(text);
    }
}
