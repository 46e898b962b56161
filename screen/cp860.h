#pragma once
#include <cstdint>

// The Unicode code point of a code page 860 byte.
std::uint32_t codePointFromCp860(std::uint8_t byte);
