/*
 * Reads the monotonic clock, so setting the system time does not move release times or deadlines.
 */
#include "tools/faulty_cable/clock.h"

#include <time.h>

namespace faulty_cable {

std::uint64_t nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

}  // namespace faulty_cable
