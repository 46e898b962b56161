#pragma once
// A refused start told where its reader looks: a game started from a
// desktop menu has nobody reading its standard error, only its window.

#include <cstdio>
#include <string>

#include "platform/settings.h"

namespace platform {

// Shows one error line to a person, or fails silently when it cannot.
using ErrorBox = void (*)(const std::string& line);

// Whether a person reads standard error as it is written.
enum class ErrorStream { Terminal, Unread };

ErrorStream standardErrorStream();

struct RefusalReaders {
    std::FILE* errors;  // standard error
    ErrorStream stream;
    VideoMode video;  // what the station would have shown
    ErrorBox box;
};

// Writes `line` to the errors, and also to the box when a window was
// wanted and the errors go where no one reads them.
void tellRefusal(const std::string& line, const RefusalReaders& readers);

}  // namespace platform
