#include <cstdlib>
#include <string>

#include "game/main_routine.h"
#include "platform/backends.h"
#include "platform/command_line.h"
#include "platform/language.h"

int main(int argc, char** argv) {
    // First, so that the help and a refused start speak the player's language too.
    platform::startTranslation([](const char* name) -> const char* { return std::getenv(name); },
                               platform::catalogueFolder());
    if (const auto status = platform::answerCommandLine(argc, argv)) return *status;
    std::string error;
    if (!platform::startFromEnvironment(error)) platform::refuseStart("salvo", error);
    runGame();
}
