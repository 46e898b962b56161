#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/lifecycle.h"
#include "platform/backends.h"

namespace {

[[noreturn]] void refuse(const std::string& message) {
    std::fprintf(stderr, "salvo: %s\n", message.c_str());
    platform::reportRefusedStart(1);
    std::exit(1);
}

}  // namespace

// The game takes no arguments; anything given is ignored.
int main() {
    std::string error;
    if (!platform::startFromEnvironment(error)) refuse(error);
    runGame();
}
