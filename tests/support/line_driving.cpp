/*
 * Polls a line in short waits until enough bytes came or the line is lost, with a deadline for the
 * whole drive.
 */
#include "tests/support/line_driving.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// A steady clock keeps the bound unaffected by clock changes. Callers check it only between waits,
// so the last wait may overrun it.
Clock::time_point giveUpTime() {
    return Clock::now() + std::chrono::milliseconds(kDriveBoundMs);
}

}  // namespace

std::vector<std::uint8_t> readFromLine(LineSurface& line, std::size_t count) {
    std::vector<std::uint8_t> got;
    const auto giveUp = giveUpTime();
    while (got.size() < count && Clock::now() < giveUp) {
        std::uint8_t byte = 0;
        if (line.readByte(byte, kDrivenByteWaitMs, KeyWake::Ignore) == LineRead::Byte) {
            got.push_back(byte);
        }
    }
    return got;
}

bool becomesLost(LineSurface& line) {
    const auto giveUp = giveUpTime();
    while (!line.lost() && Clock::now() < giveUp) {
        std::uint8_t byte = 0;
        line.readByte(byte, kDrivenByteWaitMs, KeyWake::Ignore);
    }
    return line.lost();
}
