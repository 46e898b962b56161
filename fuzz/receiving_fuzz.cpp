// Fuzz target: the turn loop from a receiving half-turn: the shots that
// arrive, their reports, and the half-turns after it.

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzTurns(data, size, FirstHalfTurn::Receiving);
    return 0;
}
