/*
 * Passes bytes between the game and the installed line surface. Every read goes through one
 * helper, which services close requests and presents the screen around the wait, so the program
 * stays responsive while the cable is silent.
 */
#include "link/port.h"

#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/surfaces.h"

std::uint8_t linkTimedOut = 0;

namespace {

char receive(KeyWake keyWake, int timeoutMs = kByteTimeoutMs) {
    serviceCloseRequest();
    presentScreen();
    linkTimedOut = 0;
    std::uint8_t byte = 0;
    LineRead result = surfaces().line->readByte(byte, timeoutMs, keyWake);
    serviceCloseRequest();
    if (result != LineRead::Byte) {
        // A wait cut short by a key is flagged just like a time-out. Callers must test
        // linkTimedOut, because the returned 0 could also be a received byte.
        linkTimedOut = kTimedOut;
        return 0;
    }
    return static_cast<char>(byte);
}

}  // namespace

char receiveByte() {
    return receive(KeyWake::Ignore);
}

char receiveByteOrKey(int timeoutMs) {
    return receive(KeyWake::Wake, timeoutMs);
}

char receiveFrameByte(int timeoutMs) {
    return receive(KeyWake::Ignore, timeoutMs);
}

char receiveByteWait() {
    char byte = 0;
    do {
        byte = receiveByte();
    } while (linkTimedOut != 0);
    return byte;
}

void sendByte(const char* byte) {
    sendBytes(byte, 1);
}

void sendBytes(const char* bytes, std::size_t count) {
    surfaces().line->writeBytes(reinterpret_cast<const std::uint8_t*>(bytes), count);
}

void setupPort() {
    surfaces().line->setup();
}

bool linkLost() {
    return surfaces().line->lost();
}
