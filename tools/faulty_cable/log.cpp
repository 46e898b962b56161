/*
 * Writes formatted lines to a file that is emptied when opened. With an empty path file_ stays
 * null, which turns line() into a no-op and leaves the destructor nothing to close.
 */
#include "tools/faulty_cable/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace faulty_cable {

Log::Log(const std::string& path) {
    if (path.empty()) return;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        std::fprintf(stderr, "faulty-cable: --log %s: %s\n", path.c_str(), std::strerror(errno));
        std::exit(1);
    }
}

Log::~Log() {
    if (file_) std::fclose(file_);
}

void Log::line(const char* format, ...) {
    if (!file_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
    std::fputc('\n', file_);
    std::fflush(file_);
}

}  // namespace faulty_cable
