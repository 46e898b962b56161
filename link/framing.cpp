#include "link/framing.h"

#include <algorithm>
#include <cstring>

#include "link/port.h"
#include "screen/console.h"
#include "screen/surfaces.h"

char rxBuffer[256];

namespace {

WaitGuard waitGuard = nullptr;

// Gathers a frame so that it goes out in one write; a text too long for
// the buffer goes out in several, in the same order.
class FrameWriter {
  public:
    void put(char byte) {
        if (length_ == sizeof bytes_) flush();
        bytes_[length_++] = byte;
    }
    void putTwice(const char* text) {
        for (int copy = 0; copy < 2; ++copy) {
            for (const char* p = text; *p; ++p) put(*p);
            put(kSeparator);
        }
    }
    void flush() {
        if (length_ > 0) sendBytes(bytes_, length_);
        length_ = 0;
    }

  private:
    char bytes_[600];
    std::size_t length_ = 0;
};

void sendFrame(const char* text, char endMark) {
    FrameWriter frame;
    frame.putTwice(text);
    frame.put(endMark);
    frame.flush();
}

// 255 reads, stopping at the first '&'; a time-out counts as a read.
bool awaitAcknowledgement() {
    for (int reads = 0; reads < 255; ++reads) {
        guardWait();
        char byte = receiveByte();
        if (linkTimedOut == 0 && byte == kAcknowledgement) return true;
    }
    return false;
}

}  // namespace

void sendTwice(const char* text) {
    FrameWriter frame;
    frame.putTwice(text);
    frame.flush();
}

void sendMessage(const char* text) {
    sendFrame(text, kPlainEnd);
}

void sendMessageAcknowledgedFrame(const char* text) {
    sendFrame(text, kAcknowledgedEnd);
}

void sendAcknowledged(const char* text) {
    do {
        sendFrame(text, kAcknowledgedEnd);
    } while (!awaitAcknowledgement());
}

bool sendAcknowledgedWithin(const char* text, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        sendFrame(text, kAcknowledgedEnd);
        if (awaitAcknowledgement()) return true;
    }
    return false;
}

void setWaitGuard(WaitGuard guard) {
    waitGuard = guard;
}

void guardWait() {
    if (waitGuard) waitGuard();
}

void resetLinkState() {
    std::memset(rxBuffer, 0, sizeof rxBuffer);
    linkTimedOut = 0;
    waitGuard = nullptr;
}

namespace {

// Stores bytes from `position` on until an end mark, a time-out or `count`
// bytes; `byte` is the first of them, already read.
void receiveFrom(std::size_t position, std::uint16_t count, char byte) {
    ClockSurface& clock = *surfaces().clock;
    const std::uint64_t cutAtMs = clock.nowMs() + static_cast<std::uint64_t>(kFrameTimeLimitMs);
    while (count != 0) {
        rxBuffer[position] = byte;
        if (linkTimedOut != 0) break;
        if (byte == kPlainEnd) break;
        if (byte == kAcknowledgedEnd) {
            delay(kAcknowledgementDelayMs);
            const char acknowledgement = kAcknowledgement;
            sendByte(&acknowledgement);
            break;
        }
        ++position;
        --count;
        if (count == 0) break;
        const std::uint64_t nowMs = clock.nowMs();
        if (nowMs >= cutAtMs) {
            linkTimedOut = kTimedOut;
            break;
        }
        const auto leftMs = static_cast<int>(std::min<std::uint64_t>(
            cutAtMs - nowMs, static_cast<std::uint64_t>(kFrameGapTimeoutMs)));
        byte = receiveFrameByte(leftMs);
    }
    rxBuffer[position] = '\0';
}

}  // namespace

void receiveMessage(std::uint16_t count, int firstByteTimeoutMs) {
    if (count > kReceiveCapacity) {
        consolePuts("O Buffer nao tem espaco disponivel.");
        return;
    }
    if (count == 0) {
        rxBuffer[0] = '\0';
        return;
    }
    // Only the wait for a message's first byte gives way to a key: a frame
    // once begun is read to its end.
    receiveFrom(0, count, receiveByteOrKey(firstByteTimeoutMs));
}

void receiveMessageAfter(char firstByte) {
    linkTimedOut = 0;
    receiveFrom(0, kReceiveCapacity, firstByte);
}
