// Fuzz target: the turn loop from a shooting half-turn: aiming, the shot
// answers, the board peek, and then the half-turns after it.

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzTurns(data, size, FirstHalfTurn::Shooting);
    return 0;
}
