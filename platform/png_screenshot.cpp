/*
 * Turns the screen, or a plain block of colours, into a PNG file through libpng. A screenshot goes
 * by way of a second name: that file is made new, filled, closed, and renamed after one more look
 * at what stands at the final path. A failure after the file is made removes it again. The plain
 * block of colours takes libpng's simplified interface instead and is written at its path
 * directly.
 */
#include "platform/png_screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/formatted.h"
#include "platform/output_path.h"
#include "screen/translation.h"

namespace platform {
namespace {

void onPngError(png_structp png, png_const_charp message) {
    (void)message;
    // libpng requires that an error handler does not return: this jumps back to the setjmp in
    // writePng, which frees both structs and gives false.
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
    // Must stand before the first call that can raise an error, since a later libpng error lands
    // here. What is declared after it is plain data, because a jump runs no destructors.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[kPaletteSize];
    for (int i = 0; i < kPaletteSize; ++i) {
        // The casts keep the low byte: 0xAA5500 gives red 0xAA, green 0x55, blue 0x00.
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

std::string screenshotPathFault(const std::string& path) {
    return outputPathFault(path, trUtf8("a screenshot"));
}

std::string screenshotAsidePath(const std::string& path) {
    return path + "." + std::to_string(getpid()) + ".tmp";
}

ScreenshotFault writeScreenshot(const Framebuffer& frame, const std::string& path,
                                const std::string& aside, std::string& cause) {
    // Made new or not at all: whatever already has the aside name (a link
    // planted there, a FIFO that would block the open) is left alone.
    const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        cause = errnoCause(trUtf8("cannot write the picture beside it"), errno);
        return ScreenshotFault::CannotWrite;
    }
    std::FILE* file = fdopen(fd, "wb");
    // fdopen takes the descriptor over only when it succeeds, so here it is still ours to close.
    if (!file) {
        cause = errnoCause(trUtf8("cannot write the picture beside it"), errno);
        close(fd);
        unlink(aside.c_str());
        return ScreenshotFault::CannotWrite;
    }
    // libpng can fail without a system error; the zero then makes errnoCause give its words alone.
    errno = 0;
    bool written = writePng(file, frame);
    // Closed even after a failed write. The last buffered bytes go out here, so a full disk may
    // show only now.
    if (std::fclose(file) != 0) written = false;
    if (!written) {
        cause = errnoCause(trUtf8("cannot write the picture beside it"), errno);
        unlink(aside.c_str());
        return ScreenshotFault::CannotWrite;
    }
    // The path was checked at start-up, but something else may stand there
    // by now; rename() would replace it without a word.
    if (const char* obstacle = obstacleAt(path.c_str())) {
        cause = formatted(trUtf8("cannot replace it: %s stands there now"), obstacle);
        unlink(aside.c_str());
        return ScreenshotFault::CannotReplace;
    }
    if (std::rename(aside.c_str(), path.c_str()) != 0) {
        cause = errnoCause(trUtf8("cannot replace it"), errno);
        unlink(aside.c_str());
        return ScreenshotFault::CannotReplace;
    }
    return ScreenshotFault::None;
}

bool writeRgbPng(const std::string& path, int width, int height,
                 const std::vector<std::uint32_t>& pixels) {
    // The signs are checked first: a negative size cast to size_t would become a huge one.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return false;
    }
    std::vector<png_byte> bytes;
    bytes.reserve(pixels.size() * 3);
    for (std::uint32_t colour : pixels) {
        bytes.push_back(static_cast<png_byte>(colour >> 16));
        bytes.push_back(static_cast<png_byte>(colour >> 8));
        bytes.push_back(static_cast<png_byte>(colour));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The first zero asks for no conversion to 8 bits, the second says that rows follow each other
    // without padding.
    const bool written =
        png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

}  // namespace platform
