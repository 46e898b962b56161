#pragma once
// The cable to the other station, as the port layer sees it.

#include <cstddef>
#include <cstdint>

enum class LineRead { Byte, TimedOut, KeyWaiting };

// Whether a wait for a byte also ends when a key becomes readable.
enum class KeyWake { Ignore, Wake };

class LineSurface {
  public:
    virtual ~LineSurface() = default;
    // Waits up to timeoutMs for one byte.
    virtual LineRead readByte(std::uint8_t& byte, int timeoutMs, KeyWake keyWake) = 0;
    // Puts bytes on the line in order; a line that takes none loses them
    // rather than waiting without bound, as an unplugged cable would.
    virtual void writeBytes(const std::uint8_t* bytes, std::size_t count) = 0;
    // Applies 38,400 baud 8N1, no flow control, and drops waiting input.
    virtual void setup() = 0;
    // True once the other end has gone (peer closed, device hung up).
    virtual bool lost() = 0;
    // From now on a lost link stays lost instead of reconnecting.
    virtual void holdConnection() = 0;
};
