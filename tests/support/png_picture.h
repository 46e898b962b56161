#pragma once
// A committed PNG read back as 0xRRGGBB pixels, row by row, to compare
// with what the program draws now.
#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// False if there is no readable PNG at `path`.
bool readPng(const std::string& path, Picture& picture);
