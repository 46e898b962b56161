/*
 * Hands out scripted bytes on the fake clock. The due time of the next byte is kept between calls,
 * so waits too short to reach it add up until it arrives.
 */
#include "tests/support/paced_line.h"

#include <algorithm>

LineRead PacedLine::readByte(std::uint8_t& byte, int timeoutMs, KeyWake keyWake) {
    FakeClock& clock = machine_.clock;
    if (next_ >= bytes_.size()) {
        clock.sleepMs(timeoutMs);
        return LineRead::TimedOut;
    }
    // The key is there before the next byte is.
    if (keyWake == KeyWake::Wake && machine_.keyboard.keyWaiting()) return LineRead::KeyWaiting;
    if (nextArrivalMs_ == 0) nextArrivalMs_ = clock.nowMs() + static_cast<std::uint64_t>(gapMs_);
    // The min keeps this unsigned difference from wrapping: a byte due at 100 with the clock
    // already at 130 gives 0.
    const std::uint64_t waitMs = nextArrivalMs_ - std::min(nextArrivalMs_, clock.nowMs());
    if (timeoutMs >= 0 && waitMs > static_cast<std::uint64_t>(timeoutMs)) {
        clock.sleepMs(timeoutMs);
        return LineRead::TimedOut;
    }
    clock.advance(waitMs);
    if (next_ == keyAt_) {
        machine_.keyboard.type(key_);
        keyTypedAtMs = clock.nowMs();
    }
    byte = static_cast<std::uint8_t>(bytes_[next_++]);
    nextArrivalMs_ = clock.nowMs() + static_cast<std::uint64_t>(gapMs_);
    return LineRead::Byte;
}
