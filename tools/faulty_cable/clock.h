#pragma once
// The cable's one clock: milliseconds since some fixed moment.

#include <cstdint>

namespace faulty_cable {

std::uint64_t nowMs();

}  // namespace faulty_cable
