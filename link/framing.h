#pragma once
// Messages on the cable: every text goes twice, each copy followed by '#',
// then an end mark: '*' for a plain frame, '$' for one that the receiver
// answers with a single '&' after 500 ms. The marks, and the texts that
// travel, are in the catalogue.

#include <cstdint>

#include "link/catalogue.h"
#include "link/port.h"

inline constexpr std::uint16_t kReceiveCapacity = 255;

// The last received message: both copies and separators, zero-terminated.
extern char rxBuffer[256];

void sendTwice(const char* text);
void sendMessage(const char* text);
// One frame that asks for acknowledgement, sent once.
void sendMessageAcknowledgedFrame(const char* text);
// Repeats the frame until an '&' comes back.
void sendAcknowledged(const char* text);
// As sendAcknowledged, but gives up after `rounds` frames; returns whether
// an '&' came.
bool sendAcknowledgedWithin(const char* text, int rounds);
// Reads one frame, or as much of one as arrives, into rxBuffer, waiting at
// most `firstByteTimeoutMs` for it to begin.
void receiveMessage(std::uint16_t count, int firstByteTimeoutMs = kByteTimeoutMs);
// As receiveMessage, for a frame whose first byte has already been read.
void receiveMessageAfter(char firstByte);

// Called at every read of a wait that has no limit of its own (the
// acknowledgement wait); the game puts its ways out here.
using WaitGuard = void (*)();
void setWaitGuard(WaitGuard guard);
void guardWait();

// The receive buffer, the time-out flag and the wait guard back to program
// start (for tests).
void resetLinkState();
