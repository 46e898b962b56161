/*
 * Times the stages of a paint by defining SDL and Xlib functions under their own names, each of
 * which stamps the clock around a call to the real one. The stamps gather in one shared record: a
 * lock call or the first colour set clears it and starts it, and a present, surface update or
 * flush closes it. Closing copies the record into a ring and raises a counter, which a benchmark
 * thread can wait on before it reads the finished paint. The stamps only make sense if the calls
 * of one paint come in that order and paints do not overlap.
 */
#include "bench/paint_watch.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <mutex>

namespace paintwatch {
namespace {

// A ring: with 8192 slots, paint 8192 lands in slot 0 and replaces the first one.
paintwatch::Paint paints[kPaintsKept];
std::atomic<std::size_t> done{0};
// Written and read by whichever thread paints: every paint, on the window
// thread or the game thread's fills, is made under the window's lock.
Paint current;
bool filling = false;  // the fills of one picture are on their way
char renderer[64] = "";
std::mutex doneMutex;
std::condition_variable doneChanged;

// RTLD_NEXT searches the libraries loaded after this object, so it finds the library's function
// and not the hook of the same name, which would call itself for ever. Function must match the
// real signature, as the cast checks nothing.
template <typename Function>
Function realLibrary(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void finishPaint() {
    current.endNs = monotonicNs();
    const std::size_t index = done.load();
    // The slot is filled before the counter goes up, so a thread that sees the new count finds the
    // whole record there.
    paints[index % kPaintsKept] = current;
    {
        // Raising the counter under the mutex keeps a waiter from testing the old count, missing
        // the notification and then sleeping until its timeout.
        std::lock_guard lock(doneMutex);
        done.store(index + 1);
    }
    doneChanged.notify_all();
}

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened before the multiplication: 2 s and 5 ns give 2000000005, near the
    // limit of 32 bits.
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

const char* rendererName() {
    return renderer;
}

std::size_t paintsDone() {
    return done.load();
}

Paint paint(std::size_t index) {
    return paints[index % kPaintsKept];
}

// Returns at once if the count is already passed, and false if the time runs out first. Take the
// count before triggering the paint, or a quick paint is already included in it and the wait is
// for another.
bool waitForPaintsAbove(std::size_t count, int timeoutMs) {
    std::unique_lock lock(doneMutex);
    return doneChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [count] { return done.load() > count; });
}

}  // namespace paintwatch

extern "C" {

int SDLCALL SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch) {
    using Lock = int(SDLCALL*)(SDL_Texture*, const SDL_Rect*, void**, int*);
    static const Lock real = paintwatch::realLibrary<Lock>("SDL_LockTexture");
    // Clearing first keeps stamps of an earlier paint out of this one.
    paintwatch::current = {};
    paintwatch::current.startNs = paintwatch::monotonicNs();
    const int result = real(texture, rect, pixels, pitch);
    paintwatch::current.lockedNs = paintwatch::monotonicNs();
    return result;
}

void SDLCALL SDL_UnlockTexture(SDL_Texture* texture) {
    using Unlock = void(SDLCALL*)(SDL_Texture*);
    static const Unlock real = paintwatch::realLibrary<Unlock>("SDL_UnlockTexture");
    paintwatch::current.unlockingNs = paintwatch::monotonicNs();
    real(texture);
    paintwatch::current.uploadedNs = paintwatch::monotonicNs();
}

SDL_Renderer* SDLCALL SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    using Create = SDL_Renderer*(SDLCALL*)(SDL_Window*, int, Uint32);
    static const Create real = paintwatch::realLibrary<Create>("SDL_CreateRenderer");
    SDL_Renderer* made = real(window, index, flags);
    SDL_RendererInfo info;
    if (made != nullptr && SDL_GetRendererInfo(made, &info) == 0 && info.name != nullptr) {
        SDL_strlcpy(paintwatch::renderer, info.name, sizeof paintwatch::renderer);
    }
    return made;
}

void SDLCALL SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void(SDLCALL*)(SDL_Renderer*);
    static const Present real = paintwatch::realLibrary<Present>("SDL_RenderPresent");
    paintwatch::current.presentingNs = paintwatch::monotonicNs();
    real(renderer);
    paintwatch::finishPaint();
}

// Painting the window's own pixels: the same stages, without a renderer.
int SDLCALL SDL_LockSurface(SDL_Surface* surface) {
    using Lock = int(SDLCALL*)(SDL_Surface*);
    static const Lock real = paintwatch::realLibrary<Lock>("SDL_LockSurface");
    paintwatch::current = {};
    paintwatch::current.startNs = paintwatch::monotonicNs();
    const int result = real(surface);
    paintwatch::current.lockedNs = paintwatch::monotonicNs();
    return result;
}

void SDLCALL SDL_UnlockSurface(SDL_Surface* surface) {
    using Unlock = void(SDLCALL*)(SDL_Surface*);
    static const Unlock real = paintwatch::realLibrary<Unlock>("SDL_UnlockSurface");
    paintwatch::current.unlockingNs = paintwatch::monotonicNs();
    real(surface);
    paintwatch::current.uploadedNs = paintwatch::monotonicNs();
}

int SDLCALL SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    using Update = int(SDLCALL*)(SDL_Window*, const SDL_Rect*, int);
    static const Update real = paintwatch::realLibrary<Update>("SDL_UpdateWindowSurfaceRects");
    SDL_strlcpy(paintwatch::renderer, "window surface", sizeof paintwatch::renderer);
    paintwatch::current.presentingNs = paintwatch::monotonicNs();
    const int result = real(window, rects, count);
    paintwatch::finishPaint();
    return result;
}

// The game thread's fills, sent straight to the X server: from the first
// colour set to the flush that sends them. SDL reaches Xlib through
// pointers of its own, so only the window backend's calls come here.
int XSetForeground(Display* display, GC gc, unsigned long pixel) {
    using Set = int (*)(Display*, GC, unsigned long);
    static const Set real = paintwatch::realLibrary<Set>("XSetForeground");
    // Only the first colour of a picture starts the record; later ones pass straight through, so
    // the start time stays that of the first.
    if (!paintwatch::filling) {
        paintwatch::current = {};
        paintwatch::current.startNs = paintwatch::monotonicNs();
        paintwatch::filling = true;
    }
    return real(display, gc, pixel);
}

int XFlush(Display* display) {
    using Flush = int (*)(Display*);
    static const Flush real = paintwatch::realLibrary<Flush>("XFlush");
    // A flush with no colour set before it is not counted as a paint.
    if (!paintwatch::filling) return real(display);
    SDL_strlcpy(paintwatch::renderer, "fills", sizeof paintwatch::renderer);
    const std::int64_t sendingNs = paintwatch::monotonicNs();
    // Fills have no convert, upload or draw stage, so four equal stamps make those zero long. The
    // time spent issuing fills shows as the lock stage and the flush as the show stage.
    paintwatch::current.lockedNs = sendingNs;
    paintwatch::current.unlockingNs = sendingNs;
    paintwatch::current.uploadedNs = sendingNs;
    paintwatch::current.presentingNs = sendingNs;
    const int result = real(display);
    paintwatch::filling = false;
    paintwatch::finishPaint();
    return result;
}

}  // extern "C"
