#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/lifecycle.h"
#include "platform/backends.h"
#include "platform/settings.h"

namespace {

const char* environmentValue(const char* name) {
    return std::getenv(name);
}

[[noreturn]] void refuse(const std::string& message) {
    std::fprintf(stderr, "salvo: %s\n", message.c_str());
    platform::reportRefusedStart(1);
    std::exit(1);
}

}  // namespace

// The game takes no arguments; anything given is ignored.
int main() {
    platform::Settings settings;
    std::string error;
    // The transcript comes first, so that even a refused start is recorded.
    if (!platform::openTranscript(std::getenv("SALVO_TRANSCRIPT"), error)) refuse(error);
    if (!platform::readSettings(environmentValue, settings, error)) refuse(error);
    if (!platform::startPlatform(settings, error)) refuse(error);
    runGame();
}
