/*
 * Draws runs of colour into an SDL window through Xlib, keeping one graphics context between
 * calls. Opening borrows SDL's display and window and makes the context, whose presence alone
 * marks the object as open. Filling then makes one Xlib call per colour in use, and closing frees
 * the context but leaves the connection and window to SDL.
 */
#include "platform/window/x11_fills.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <limits>

namespace platform {

struct X11Fills::Impl {
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    XRectangle rects[kMaxColourFills];
};

X11Fills::X11Fills() : impl_(std::make_unique<Impl>()) {}

X11Fills::~X11Fills() {
    close();
}

bool X11Fills::open(SDL_Window* window) {
    close();
    SDL_SysWMinfo info;
    // SDL needs the caller's version here before it will fill in the rest.
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
        return false;
    }
    XGCValues values{};
    // Fills raise no exposure events to be read.
    values.graphics_exposures = False;
    GC gc = XCreateGC(info.info.x11.display, info.info.x11.window, GCGraphicsExposures, &values);
    if (gc == nullptr) return false;
    // Stored only once the context exists, so a failed open leaves the object closed.
    impl_->display = info.info.x11.display;
    impl_->window = info.info.x11.window;
    impl_->gc = gc;
    return true;
}

void X11Fills::close() {
    // Needs SDL's connection still up; with no context, a repeated close frees nothing.
    if (impl_->gc != nullptr) XFreeGC(impl_->display, impl_->gc);
    impl_->gc = nullptr;
    impl_->display = nullptr;
    impl_->window = 0;
}

bool X11Fills::isOpen() const {
    return impl_->gc != nullptr;
}

namespace {

// X rectangles hold 16-bit positions: 40000 becomes 32767, where a plain cast would wrap to
// -25536.
short coordinate(int value) {
    return static_cast<short>(std::clamp<int>(value, std::numeric_limits<short>::min(),
                                              std::numeric_limits<short>::max()));
}

// A negative size becomes 0; a plain cast would turn -1 into 65535.
unsigned short extent(int value) {
    return static_cast<unsigned short>(
        std::clamp<int>(value, 0, std::numeric_limits<unsigned short>::max()));
}

}  // namespace

void X11Fills::fill(const ColourFills& fills, const std::uint32_t (&pixelValues)[kPaletteSize],
                    const PaintRect& picture) {
    Impl& impl = *impl_;
    if (impl.gc == nullptr || fills.count() == 0) return;
    for (int colour = 0; colour < kPaletteSize; ++colour) {
        const int count = fills.countOf(colour);
        if (count == 0) continue;
        const PaintRect* runs = fills.begin(colour);
        for (int i = 0; i < count; ++i) {
            const PaintRect output = outputRectForRun(picture, runs[i]);
            impl.rects[i] = XRectangle{coordinate(output.x), coordinate(output.y), extent(output.w),
                                       extent(output.h)};
        }
        // The foreground is state of the context, so it is set before each colour's batch.
        XSetForeground(impl.display, impl.gc, pixelValues[colour]);
        XFillRectangles(impl.display, impl.window, impl.gc, impl.rects, count);
    }
    // Sent now, so that the picture shows without waiting for the next
    // request SDL makes.
    XFlush(impl.display);
}

}  // namespace platform
