#pragma once
// Chooses and starts the backend of every surface from the settings: the
// one place that knows which machine the game runs on.

#include <string>

#include "platform/message_box.h"
#include "platform/settings.h"

namespace platform {

// Opens the transcript file (emptied) when a path is given; a path where
// no transcript may go is refused before anything there is touched.
bool openTranscript(const char* path, std::string& error);

// Opens the cable and the window (or none in headless
// mode) and installs them. On failure returns false with the cause.
bool startPlatform(const Settings& settings, std::string& error);

// All of the above from the environment: the transcript first, so that even
// a refused start is recorded, then the settings and the backends. On
// failure returns false with the cause.
bool startFromEnvironment(std::string& error);

// Writes the transcript's exit line for a run refused before the game began.
void reportRefusedStart(int status);

// A start refused before the game began: "<program>: <message>" on standard
// error (and in an error box when a window was wanted and standard error is
// not a terminal), the transcript's exit line, and status 1. The box is
// SDL's, shown from a process that ends with the station: a SIGTERM or
// SIGINT while it shows ends both at once, with status 1.
[[noreturn]] void refuseStart(const char* program, const std::string& message);
// The same with `box` showing the line.
[[noreturn]] void refuseStart(const char* program, const std::string& message, ErrorBox box);

}  // namespace platform
