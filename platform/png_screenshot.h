#pragma once
#include <string>

#include "screen/framebuffer.h"

namespace platform {

// Writes the screen as an 8-bit indexed PNG whose 16 palette entries are
// the VGA colours in colour-number order. The file is replaced whole.
bool writeScreenshot(const Framebuffer& frame, const std::string& path, std::string& error);

}  // namespace platform
