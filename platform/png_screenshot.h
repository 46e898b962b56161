#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screen/framebuffer.h"

namespace platform {

// Why a screenshot was not taken. Each kind tends to repeat at every later
// attempt (a folder that went away stays away), so callers tell each once.
enum class ScreenshotFault { None, CannotWrite, CannotReplace };

// Empty if screenshots may go to `path`, else why not: the check of every
// file a setting names (outputPathFault), in a screenshot's words. Looks
// only: nothing is made or changed.
std::string screenshotPathFault(const std::string& path);

// The name beside `path` that a picture is written under before it is
// renamed over `path`: in the same folder, so that the rename is atomic,
// and this process's own.
std::string screenshotAsidePath(const std::string& path);

// Writes the screen as an 8-bit indexed PNG whose 16 palette entries are
// the VGA colours in colour-number order. The file is replaced whole: it is
// written at `asidePath` first, then renamed (the caller makes that name
// once, so that a screenshot allocates nothing). Neither name is followed
// through a symbolic link, and nothing but a regular file at `path` is
// replaced. On a fault, `cause` says what went wrong without naming `path`.
ScreenshotFault writeScreenshot(const Framebuffer& frame, const std::string& path,
                                const std::string& asidePath, std::string& cause);

// Writes `pixels`, width * height colours as 0xRRGGBB row by row, as an
// 8-bit RGB PNG at `path`, replacing what is there. False if it could not.
bool writeRgbPng(const std::string& path, int width, int height,
                 const std::vector<std::uint32_t>& pixels);

}  // namespace platform
