#pragma once
#include <string>

#include "screen/framebuffer.h"

namespace platform {

// Writes the screen as an 8-bit indexed PNG whose 16 palette entries are
// the VGA colours in colour-number order. The file is replaced whole: it is
// written at `asidePath` first, then renamed (the caller makes that name
// once, so that a screenshot allocates nothing).
bool writeScreenshot(const Framebuffer& frame, const std::string& path,
                     const std::string& asidePath, std::string& error);

}  // namespace platform
