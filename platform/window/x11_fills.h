#pragma once
// Filled rectangles drawn by the X server straight into a window that SDL
// made and paints otherwise: the requests go out on SDL's own connection,
// which Xlib locks for each call (SDL asks it to), so that the game thread
// may send them while the window thread waits for events; nothing waits
// for their answer.

#include <cstdint>
#include <memory>

#include "platform/window/colour_fills.h"
#include "screen/framebuffer.h"

struct SDL_Window;

namespace platform {

class X11Fills {
  public:
    X11Fills();
    ~X11Fills();
    X11Fills(const X11Fills&) = delete;
    X11Fills& operator=(const X11Fills&) = delete;

    // Ready to fill in `window` when SDL shows it through X11; false, with
    // nothing to fill, under any other video driver. Called again it starts
    // over.
    bool open(SDL_Window* window);
    // Before the window goes.
    void close();
    bool isOpen() const;

    // Each run, with the picture shown at `picture` (a whole multiple of its
    // size), in the display pixel value of its colour.
    void fill(const ColourFills& fills, const std::uint32_t (&pixelValues)[kPaletteSize],
              const PaintRect& picture);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
