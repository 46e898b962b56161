#pragma once
// Waits for the raw bytes that answer a shot or a peek request. Every cell
// value is below 16 and every byte of a text is 32 or more, so a message
// that comes first is told apart, received whole and acted on, and the wait
// goes on; stray acknowledgements are dropped.

#include <cstdint>

inline constexpr std::uint8_t kCellValueLimit = 16;

// The next cell value on the line. Runs the wait guard while it waits.
std::uint8_t awaitCellByte();

// Acts on messages already waiting and drops stray raw bytes, until the
// line has paused for `pauseMs` (0: nothing is waiting), or for no longer
// than kCatchUpLimitMs: a line that never pauses must not hold the station,
// which reads no key meanwhile.
inline constexpr int kCatchUpLimitMs = 250;
void catchUpWithLine(int pauseMs);

// Drops stray raw bytes and acts on messages until the line has been quiet
// for quietMs.
void settleLine(int quietMs);

// Sends a peek request until it is acknowledged, or until the first cell
// of its answer shows that the acknowledgement was lost (stored in
// `firstCell`, and the result is true). Returns whether it had to repeat
// the request, in `repeated`.
bool requestColumn(const char* text, std::uint8_t& firstCell, bool& repeated);
