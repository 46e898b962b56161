/*
 * Measures the text with one vsnprintf pass, then writes it with a second; a failed or empty
 * measurement gives an empty string.
 */
#include "platform/formatted.h"

#include <cstdarg>
#include <cstdio>

namespace platform {

std::string formatted(const char* format, ...) {
    std::va_list fields;
    va_start(fields, format);
    std::va_list again;
    va_copy(again, fields);
    const int length = std::vsnprintf(nullptr, 0, format, fields);
    va_end(fields);
    std::string text;
    if (length > 0) {
        // Room for the terminating null, cut off again below: 5 characters need 6 bytes.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

}  // namespace platform
