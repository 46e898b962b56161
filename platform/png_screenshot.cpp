#include "platform/png_screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

void onPngError(png_structp png, png_const_charp message) {
    (void)message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

bool writePng(std::FILE* file, const Framebuffer& frame) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[kPaletteSize];
    for (int i = 0; i < kPaletteSize; ++i) {
        palette[i].red = static_cast<png_byte>(kVgaPalette[i] >> 16);
        palette[i].green = static_cast<png_byte>(kVgaPalette[i] >> 8);
        palette[i].blue = static_cast<png_byte>(kVgaPalette[i]);
    }
    png_set_PLTE(png, info, palette, kPaletteSize);
    png_write_info(png, info);
    for (int y = 0; y < kScreenHeight; ++y) {
        png_write_row(png, frame.pixels[y]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writeScreenshot(const Framebuffer& frame, const std::string& path, const std::string& aside,
                     std::string& error) {
    std::FILE* file = std::fopen(aside.c_str(), "wb");
    if (!file) {
        error = "cannot write " + aside + ": " + std::strerror(errno);
        return false;
    }
    bool written = writePng(file, frame);
    if (std::fclose(file) != 0) written = false;
    if (!written) {
        std::remove(aside.c_str());
        error = "cannot write the PNG " + aside;
        return false;
    }
    if (std::rename(aside.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        std::remove(aside.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
