// Painting the window: the pictures the window thread takes go into the
// window's own pixels, or through a renderer; on an X display the game
// thread sends a picture's changes itself as filled rectangles.

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/window/changed_regions.h"
#include "platform/window/colour_fills.h"
#include "platform/window/picture_geometry.h"
#include "platform/window/picture_scaling.h"
#include "platform/window/sdl_window_internal.h"
#include "platform/window/x11_fills.h"
#include "screen/framebuffer.h"

namespace platform {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr std::uint32_t kArgbPalette[kPaletteSize] = {
    kOpaque | kVgaPalette[0],  kOpaque | kVgaPalette[1],  kOpaque | kVgaPalette[2],
    kOpaque | kVgaPalette[3],  kOpaque | kVgaPalette[4],  kOpaque | kVgaPalette[5],
    kOpaque | kVgaPalette[6],  kOpaque | kVgaPalette[7],  kOpaque | kVgaPalette[8],
    kOpaque | kVgaPalette[9],  kOpaque | kVgaPalette[10], kOpaque | kVgaPalette[11],
    kOpaque | kVgaPalette[12], kOpaque | kVgaPalette[13], kOpaque | kVgaPalette[14],
    kOpaque | kVgaPalette[15],
};

SDL_Rect sdlRect(const PaintRect& rect) {
    return SDL_Rect{rect.x, rect.y, rect.w, rect.h};
}

}  // namespace

bool paintableDirectly(const SDL_Surface* surface) {
    return surface != nullptr && surface->format != nullptr &&
           (surface->format->BytesPerPixel == 4 || surface->format->BytesPerPixel == 2);
}

bool SdlWindow::Impl::fillChanges(const Framebuffer& frame) {
    // What the window thread has not taken yet goes to the display
    // first, and this picture after it.
    if (fillPicture.empty() || handOver.waiting() || everythingWanted) return false;
    if (!takeMarkedInto(frame, shown, colourFills)) return true;
    if (colourFills.usable()) {
        x11Fills.fill(colourFills, surfacePixelValues, fillPicture);
        surfaceBehind = true;
        return true;
    }
    everythingWanted = true;
    if (!wakePosted) wakePosted = post(WindowCommand::NewPicture);
    return true;
}

bool SdlWindow::Impl::makeTexture() {
    if (renderer == nullptr) return false;
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kScreenWidth, kScreenHeight);
    textureIsNew = true;
    return texture != nullptr;
}

void SdlWindow::Impl::paint(PaintWhat what) {
    // The window's pixels are made at its size: a window over the cap
    // is left as it is until it is back within it, when it is painted
    // whole.
    if (overTheCap()) {
        changedCount = 0;
        return;
    }
    if (paintPath == PaintPath::WindowSurface) {
        paintSurface(what);
    } else {
        paintThroughRenderer(what);
    }
    changedCount = 0;
}

void SdlWindow::Impl::paintSurface(PaintWhat what) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!paintableDirectly(surface)) return;  // an exposure later paints it all
    if (surface != paintedSurface || surface->w != paintedWidth || surface->h != paintedHeight ||
        surface->format->format != paintedFormat) {
        paintedSurface = surface;
        paintedWidth = surface->w;
        paintedHeight = surface->h;
        paintedFormat = surface->format->format;
        for (int colour = 0; colour < kPaletteSize; ++colour) {
            const std::uint32_t rgb = kVgaPalette[colour];
            const Uint32 mapped =
                SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
            surfacePalette32[colour] = mapped;
            surfacePalette16[colour] = static_cast<std::uint16_t>(mapped);
            surfacePixelValues[colour] = mapped;
        }
        what = PaintWhat::Everything;
    }
    const PaintRect picture = pictureRectIn(surface->w, surface->h);
    // From here on the game thread fills in what changes.
    fillPicture = x11Fills.isOpen() && shownAtWholeMultiple(picture) ? picture : PaintRect{};
    if (what == PaintWhat::Changes && changedCount == 0) return;
    if (surfaceBehind) what = PaintWhat::Everything;
    surfaceBehind = false;

    SDL_Rect updates[kMaxChangedRegions];
    int updateCount = 0;
    if (SDL_LockSurface(surface) != 0) return;
    if (what == PaintWhat::Everything) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        paintSurfacePart(surface, picture, picture);
        updates[updateCount++] = SDL_Rect{0, 0, surface->w, surface->h};
    } else {
        for (int i = 0; i < changedCount; ++i) {
            const PaintRect output = outputRectFor(picture, changed[i]);
            if (output.empty()) continue;  // too small to show in a shrunk window
            paintSurfacePart(surface, picture, output);
        }
        // The display is sent fewer, larger rectangles than were
        // painted: the pixels between them are as they were.
        const int joined = joinForUpdate(changed, changedCount);
        for (int i = 0; i < joined; ++i) {
            const PaintRect output = outputRectFor(picture, changed[i]);
            if (!output.empty()) updates[updateCount++] = sdlRect(output);
        }
    }
    SDL_UnlockSurface(surface);
    if (updateCount > 0) SDL_UpdateWindowSurfaceRects(window, updates, updateCount);
}

void SdlWindow::Impl::paintSurfacePart(SDL_Surface* surface, const PaintRect& picture,
                                       const PaintRect& output) {
    auto* topLeft = static_cast<std::uint8_t*>(surface->pixels) +
                    static_cast<std::ptrdiff_t>(output.y) * surface->pitch +
                    static_cast<std::ptrdiff_t>(output.x) * surface->format->BytesPerPixel;
    if (surface->format->BytesPerPixel == 4) {
        paintScaled(shown, surfacePalette32, reinterpret_cast<std::uint32_t*>(topLeft),
                    surface->pitch, picture, output);
    } else {
        paintScaled(shown, surfacePalette16, reinterpret_cast<std::uint16_t*>(topLeft),
                    surface->pitch, picture, output);
    }
}

void SdlWindow::Impl::paintThroughRenderer(PaintWhat what) {
    if (textureIsNew) what = PaintWhat::Everything;
    textureIsNew = false;
    if (what == PaintWhat::Changes && changedCount == 0) return;
    // The texture keeps what it was given: only the changed rows go up.
    const PaintRect whole{0, 0, kScreenWidth, kScreenHeight};
    PaintRect part;
    if (what == PaintWhat::Everything) {
        part = whole;
    } else {
        for (int i = 0; i < changedCount; ++i) part = unite(part, changed[i]);
    }
    const SDL_Rect lockRect = sdlRect(part);
    void* locked = nullptr;
    int pitchBytes = 0;
    // A locked texture is write-only: every pixel of the part is
    // written.
    if (SDL_LockTexture(texture, &lockRect, &locked, &pitchBytes) == 0) {
        paintScaled(shown, kArgbPalette, static_cast<std::uint32_t*>(locked), pitchBytes, whole,
                    part);
        SDL_UnlockTexture(texture);
    }
    int outputWidth = 0;
    int outputHeight = 0;
    if (SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0) return;
    // The back buffer is undefined after each present: redraw all of it.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (outputWidth > 0 && outputHeight > 0) {
        const SDL_Rect dest = sdlRect(pictureRectIn(outputWidth, outputHeight));
        SDL_RenderCopy(renderer, texture, nullptr, &dest);
    }
    SDL_RenderPresent(renderer);
}

}  // namespace platform
