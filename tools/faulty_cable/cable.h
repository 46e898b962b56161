#pragma once
// The cable between the two stations: one session after another, until
// SIGTERM or SIGINT ends the run with a summary.

#include "tools/faulty_cable/options.h"

namespace faulty_cable {

// Opens the ends, prints the banner on standard output and carries the
// stations' bytes; returns the exit status.
int runCable(Options options);

}  // namespace faulty_cable
