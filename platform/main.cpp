#include <string>

#include "game/main_routine.h"
#include "platform/backends.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
    if (const auto status = platform::answerCommandLine(argc, argv)) return *status;
    std::string error;
    if (!platform::startFromEnvironment(error)) platform::refuseStart("salvo", error);
    runGame();
}
