#pragma once
// A message filled in from a format, for the refusals and warnings the
// terminal shows. The format is translated before it is filled:
// `formatted(trUtf8("cannot open: %s"), cause)`, so that a language may
// order its words around the pieces as it needs.

#include <string>

namespace platform {

[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...);

}  // namespace platform
