#pragma once
// One end of a socket pair as the cable, between a station and the computer
// station it started. The pair is connected from the start and never again
// once the other end closes.

#include <memory>
#include <string>

#include "link/line.h"
#include "platform/line/line_common.h"

namespace platform {

// The line over a connected stream socket, which it owns.
std::unique_ptr<LineSurface> openPairedLine(UniqueFd socket);

// The line over a descriptor this process was started with. Only a stream
// socket is taken: any other descriptor (a file, a terminal, nothing at all)
// is refused with the cause, and left as it was.
std::unique_ptr<LineSurface> openInheritedLine(int fd, std::string& error);

}  // namespace platform
