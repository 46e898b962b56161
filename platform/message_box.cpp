/*
 * Prints a refusal to the error stream, then repeats it through the box if needed.
 */
#include "platform/message_box.h"

#include <unistd.h>

namespace platform {

ErrorStream standardErrorStream() {
    return isatty(STDERR_FILENO) ? ErrorStream::Terminal : ErrorStream::Unread;
}

void tellRefusal(const std::string& line, const RefusalReaders& readers) {
    std::fprintf(readers.errors, "%s\n", line.c_str());
    // Flushed first, so the line is out even while the box blocks.
    std::fflush(readers.errors);
    if (readers.stream == ErrorStream::Unread && readers.video == VideoMode::Window) {
        readers.box(line);
    }
}

}  // namespace platform
