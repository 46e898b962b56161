#include <string>

#include "game/lifecycle.h"
#include "platform/backends.h"

// The game takes no arguments; anything given is ignored.
int main() {
    std::string error;
    if (!platform::startFromEnvironment(error)) platform::refuseStart("salvo", error);
    runGame();
}
