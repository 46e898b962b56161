// Writes the program's icons as FOLDER/NxN/salvo.png, the layout of an icon
// theme, for each size in kIconSizes.
//
//   salvo_icon FOLDER     (docs/icons in the source tree)

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/png_screenshot.h"
#include "tools/icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: salvo_icon FOLDER\n");
        return 2;
    }
    for (int size : kIconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / name;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string path = (folder / "salvo.png").string();
        if (!platform::writeRgbPng(path, size, size, drawIcon(size))) {
            std::fprintf(stderr, "salvo_icon: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}
