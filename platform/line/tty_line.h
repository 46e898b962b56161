#pragma once
// A serial device as the cable: a real port, a USB adapter or a pty.

#include <memory>
#include <string>

#include "link/line.h"

namespace platform {

// Opens and configures the device (38,400 baud, 8N1, raw, no flow control,
// exclusive). Returns null with a message naming the cause on failure; the
// caller names the device, which the message does not repeat.
std::unique_ptr<LineSurface> openTtyLine(const std::string& path, std::string& error);

}  // namespace platform
