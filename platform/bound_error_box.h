#pragma once
// An error box that goes with its station. The box is shown by a process
// of its own: a station asked to end (SIGTERM, SIGINT, SIGHUP) while the
// box is up ends at once and takes the box with it, and a station that
// dies, even of SIGKILL, leaves no box behind on the screen.

#include <string>

#include "platform/message_box.h"

namespace platform {

// Shows `line` through `box` in a child process, and returns once the box
// is dismissed or could not be shown, or once the station is asked to end
// (the box then goes at once). Call it from the thread that lives as long
// as the station does: the box process is told when that thread ends.
void showBoundToStation(const std::string& line, ErrorBox box);

}  // namespace platform
