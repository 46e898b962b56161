/*
 * Sorts what comes down the line by its first byte and builds its waits on that: for a cell, for
 * quiet, or for the answer to a peek request. Messages met on the way go through the dispatcher,
 * so a wait here can change the boards or end the game.
 */
#include "game/answers.h"

#include "game/dispatcher.h"
#include "link/catalogue.h"
#include "link/framing.h"
#include "link/port.h"
#include "screen/surfaces.h"

namespace {

enum class Incoming { Nothing, Cell, Acknowledgement, Message, Stray };

// Reads one byte (waiting at most one time-out) and sorts it; a message is
// read to its end and acted on.
Incoming takeIncoming(std::uint8_t& cell) {
    const char byte = receiveByte();
    // Checked before the byte is looked at: after a time-out there is none to sort.
    if (linkTimedOut != 0) return Incoming::Nothing;
    // Where char is signed, byte 0x86 would compare as -122 and pass for a cell value below 16.
    const auto value = static_cast<std::uint8_t>(byte);
    if (value < kCellValueLimit) {
        cell = value;
        return Incoming::Cell;
    }
    if (byte == kAcknowledgement) return Incoming::Acknowledgement;
    if (value < 32) return Incoming::Stray;
    receiveMessageAfter(byte);
    actOnMessage();
    return Incoming::Message;
}

}  // namespace

std::uint8_t awaitCellByte() {
    for (;;) {
        guardWait();
        std::uint8_t cell = 0;
        if (takeIncoming(cell) == Incoming::Cell) return cell;
    }
}

void catchUpWithLine(int pauseMs) {
    ClockSurface& clock = *surfaces().clock;
    const std::uint64_t stopAtMs = clock.nowMs() + static_cast<std::uint64_t>(kCatchUpLimitMs);
    std::uint8_t byte = 0;
    while (clock.nowMs() < stopAtMs &&
           surfaces().line->readByte(byte, pauseMs, KeyWake::Ignore) == LineRead::Byte) {
        // Cell values and acknowledgements are dropped here, so call this only when no answer is
        // still expected.
        if (byte >= 32 && byte != static_cast<std::uint8_t>(kAcknowledgement)) {
            receiveMessageAfter(static_cast<char>(byte));
            actOnMessage();
        }
    }
}

void settleLine(int quietMs) {
    ClockSurface& clock = *surfaces().clock;
    std::uint64_t quietSince = clock.nowMs();
    while (clock.nowMs() - quietSince < static_cast<std::uint64_t>(quietMs)) {
        guardWait();
        std::uint8_t cell = 0;
        // Even a stray byte starts the quiet time again, counted from after a message has been
        // acted on.
        if (takeIncoming(cell) != Incoming::Nothing) quietSince = clock.nowMs();
    }
}

bool requestColumn(const char* text, std::uint8_t& firstCell, bool& repeated) {
    repeated = false;
    for (;;) {
        sendMessageAcknowledgedFrame(text);
        // Messages and stray bytes use up reads just as time-outs do; after 255 reads the request
        // goes out again.
        for (int reads = 0; reads < 255; ++reads) {
            guardWait();
            switch (takeIncoming(firstCell)) {
                case Incoming::Acknowledgement:
                    return false;
                // This cell is already off the line: of the ten in a column, nine are left to
                // read.
                case Incoming::Cell:
                    return true;
                default:
                    break;
            }
        }
        repeated = true;
    }
}
