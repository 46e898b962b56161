#pragma once

#include <string>

namespace platform {

// An SDL error box titled "salvo". Without a display there is no box, and
// the line stays on standard error alone.
void sdlErrorBox(const std::string& line);

}  // namespace platform
