#pragma once
// Byte access to the cable.

#include <cstddef>
#include <cstdint>

#include "link/line.h"

// How long a receive waits for a byte. A frame goes out in one write, so on
// every backend its bytes arrive within well under a millisecond of each
// other (a USB serial adapter's 16 ms latency timer is the worst case), and
// 20 ms is longer than any gap inside a frame. 255 time-outs last 5.1 s,
// five times the 1 s margin over the 500 ms an acknowledgement takes. A key
// is still noticed at once: the wait for the first byte of a message ends
// as soon as a key is waiting. And it gives the start-up animation a steady
// 50 steps a second.
inline constexpr int kByteTimeoutMs = 20;

// How long a frame once begun may pause between two of its bytes before it
// counts as cut. A line that holds a byte back (a loaded machine, a network
// between the stations) must not split one frame into two messages, each
// acted on; the wait for a first byte, which keys cut short, stays short.
inline constexpr int kFrameGapTimeoutMs = 200;

// How long a frame once begun may take as a whole before it counts as cut.
// No key is looked at while a frame is read, so a line that trickles bytes
// (a byte every 150 ms, each within the gap) must not hold the station for
// the 51 s that 255 gaps allow; a real frame takes 66 ms at 38,400 baud.
inline constexpr int kFrameTimeLimitMs = 300;

inline constexpr std::uint8_t kTimedOut = 0xFF;

// 0 when the last receive got a byte, 0xFF when it gave up.
extern std::uint8_t linkTimedOut;

// One byte, waiting at most one time-out.
char receiveByte();
// As receiveByte, but the wait also ends (as a time-out) when a key is
// waiting; `timeoutMs` is for a wait with nothing to do until a key or a
// byte comes.
char receiveByteOrKey(int timeoutMs = kByteTimeoutMs);
// The next byte of a frame that has begun, waiting at most `timeoutMs`.
char receiveFrameByte(int timeoutMs = kFrameGapTimeoutMs);
// One byte, waiting without limit.
char receiveByteWait();
// Puts one byte on the line.
void sendByte(const char* byte);
// Puts bytes on the line in order, in one go.
void sendBytes(const char* bytes, std::size_t count);
// 38,400 baud, 8 data bits, no parity, 1 stop bit, waiting input dropped.
void setupPort();
// True once the other station's end of the cable has gone.
bool linkLost();
