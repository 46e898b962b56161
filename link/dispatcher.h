#pragma once
#include <cstdint>

// Results of pollRemote: 0 when a key is waiting, otherwise what was acted on.
inline constexpr std::int8_t kKeyWaiting = 0;
inline constexpr std::int8_t kGotReady = -3;
inline constexpr std::int8_t kGotChat = -4;
inline constexpr std::int8_t kGotHitReport = -5;
inline constexpr std::int8_t kGotSunkReport = -6;
inline constexpr std::int8_t kGotShot = -1;
// Only from serveLineUntil: the deadline passed first.
inline constexpr std::int8_t kDeadlinePassed = 1;
// Only from actOnMessage: nothing in the message to act on.
inline constexpr std::int8_t kNothingToDo = 2;

// Returns 0 as soon as a key is waiting; otherwise receives one message
// from the other station and acts on it.
std::int8_t pollRemote();
// As pollRemote, but gives up at deadlineMs on the clock.
std::int8_t serveLineUntil(std::uint64_t deadlineMs);
// Acts on the message in rxBuffer.
std::int8_t actOnMessage();
// Sends our READY with what we know now.
void sendReady();
