// The SDL window, keyboard and speaker. One thread owns everything SDL
// touches, so the window keeps answering the desktop (exposes, the close
// button, key presses) while the game thread sits in any of its waits. The
// game thread hands pictures over under a mutex, wakes the window thread
// with a registered SDL event unless it is looking by itself, asks for
// tones, and reads key bytes from a pipe. On an X display, while the
// window shows the picture at a whole multiple, the game thread instead
// sends a picture's changes to the X server itself as filled rectangles,
// so that the moving stars wake nobody but the game thread.

#include "platform/window/sdl_window.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "platform/event_wait.h"
#include "platform/formatted.h"
#include "platform/window/sdl_window_internal.h"
#include "screen/translation.h"

namespace platform {
namespace {

constexpr const char* kWindowTitle = "salvo";
constexpr int kDefaultRefreshHz = 60;
// Long enough to cost nothing while idle; a stop request that could not be
// posted as an event is still noticed within this time.
constexpr Uint32 kIdleWaitMs = 1000;

// The game thread handles these through its wake-up pipe; delivered here
// they would interrupt SDL's waits for nothing.
void blockRoutedSignals() {
    sigset_t routed;
    sigemptyset(&routed);
    sigaddset(&routed, SIGINT);
    sigaddset(&routed, SIGTERM);
    sigaddset(&routed, SIGUSR1);
    sigaddset(&routed, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &routed, nullptr);
}

std::string sdlFailure(const char* what) {
    return formatted(trUtf8("%s: %s"), what, SDL_GetError());
}

// SDL's video drivers that show nothing on any screen.
bool drawsNowhere(const char* driver) {
    for (const char* blind : {"offscreen", "dummy", "evdev"}) {
        if (SDL_strcasecmp(driver, blind) == 0) return true;
    }
    return false;
}

// True when SDL_VIDEODRIVER (a comma-separated list) names the driver.
bool driverAskedFor(const char* driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked == nullptr) return false;
    const std::string list = asked;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        if (SDL_strcasecmp(list.substr(start, comma - start).c_str(), driver) == 0) return true;
        start = comma + 1;
    }
    return false;
}

}  // namespace

void* SdlWindow::Impl::operator new(std::size_t bytes) {
    const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    void* memory = std::aligned_alloc(kHugePageBytes, rounded);
    if (memory == nullptr) throw std::bad_alloc();
    madvise(memory, rounded, MADV_HUGEPAGE);  // only advice: refused, it still works
    return memory;
}

void SdlWindow::Impl::operator delete(void* memory) {
    std::free(memory);
}

SdlWindow::Impl::~Impl() {
    stop();
    if (keyWriteFd >= 0) close(keyWriteFd);
    if (keyReadFd >= 0) close(keyReadFd);
}

bool SdlWindow::Impl::post(WindowCommand command) {
    if (!threadAlive) return false;
    SDL_Event event{};
    event.type = commandEventType;
    event.user.code = static_cast<Sint32>(command);
    return SDL_PushEvent(&event) == 1;
}

void SdlWindow::Impl::stop() {
    std::unique_lock lock(mutex);
    if (!thread.joinable()) return;
    // The event queue keeps order, so every key or picture event sent
    // before is handled before the thread leaves.
    if (!post(WindowCommand::Stop)) stopRequested = true;
    lock.unlock();
    thread.join();
}

void SdlWindow::Impl::run() {
    blockRoutedSignals();
    std::string error;
    const bool ready = setUp(error);
    {
        std::lock_guard lock(mutex);
        openState = ready ? OpenState::Ready : OpenState::Failed;
        openError = error;
        threadAlive = ready;
    }
    openDone.notify_all();
    if (!ready) return;

    serveEvents();

    {
        // From here on nobody may push events: SDL is going away.
        std::lock_guard lock(mutex);
        threadAlive = false;
    }
    tearDown();
    // The game's keyboard now reads the end of its input instead of
    // waiting for keys from a window that is gone.
    close(keyWriteFd);
    keyWriteFd = -1;
}

bool SdlWindow::Impl::setUp(std::string& error) {
    // The game thread owns SIGINT and SIGTERM; SDL must not turn them
    // into quit events of its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The click that gives the window the focus acts as well: two stations
    // on one desktop take turns, and each turn began with a lost click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Presents are spaced by this thread; vsync would only add a frame
    // of delay between a key and its picture.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Else SDL would back the window's pixels with an OpenGL renderer of
    // its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = sdlFailure(trUtf8("cannot open a window"));
        SDL_Quit();
        return false;
    }
    // With no display SDL settles for a driver that draws nowhere, and
    // the game would run in a window nobody can see. Only a driver
    // asked for by name (as the tests do) is taken.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || (drawsNowhere(driver) && !driverAskedFor(driver))) {
        error = formatted(
            trUtf8(
                "cannot open a window: no display found (SDL offers only its \"%s\" video driver)"),
            driver != nullptr ? driver : "?");
        SDL_Quit();
        return false;
    }
    const Uint32 registered = SDL_RegisterEvents(1);
    if (registered != static_cast<Uint32>(-1)) commandEventType = registered;

    SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = SDL_Rect{0, 0, kScreenWidth, kScreenHeight};
    }
    const PaintRect placed =
        windowRectFor(PaintRect{usable.x, usable.y, usable.w, usable.h}, place);
    window = SDL_CreateWindow(kWindowTitle, placed.x, placed.y, placed.w, placed.h,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        error = sdlFailure(trUtf8("cannot open a window"));
        tearDown();
        return false;
    }
    capTheSize();
    // Only a renderer named in SDL_RENDER_DRIVER is made, and only then
    // is OpenGL loaded: finding out whether a GPU is there would cost
    // its libraries (some 80 MB resident) and a fifth of a second
    // before the window shows, all to learn on a display without one
    // that its OpenGL rasterises on the CPU, at a third of a core
    // while the stars move. The window's own pixels need neither.
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) {
        renderer = SDL_CreateRenderer(window, -1, 0);
    }
    if (renderer == nullptr) {
        if (paintableDirectly(SDL_GetWindowSurface(window))) {
            paintPath = PaintPath::WindowSurface;
            x11Fills.open(window);
        } else {
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (paintPath == PaintPath::Renderer && (renderer == nullptr || !makeTexture())) {
        error = sdlFailure(trUtf8("cannot draw in the window"));
        tearDown();
        return false;
    }
    readRefreshRate();
    SDL_StartTextInput();
    initAudio();
    return true;
}

void SdlWindow::Impl::capTheSize() {
    std::vector<WindowSize> displays;
    const int count = SDL_GetNumVideoDisplays();
    for (int index = 0; index < count; ++index) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(index, &bounds) == 0) displays.push_back({bounds.w, bounds.h});
    }
    const WindowSize cap = windowSizeCap(displays);
    if (cap == sizeCap) return;
    sizeCap = cap;
    SDL_SetWindowMaximumSize(window, cap.w, cap.h);
}

WindowSize SdlWindow::Impl::windowSize() const {
    WindowSize size;
    SDL_GetWindowSize(window, &size.w, &size.h);
    return size;
}

bool SdlWindow::Impl::overTheCap() const {
    const WindowSize size = windowSize();
    return cappedWindowSize(size, sizeCap) != size;
}

void SdlWindow::Impl::keepWithinTheCap() {
    capTheSize();
    const WindowSize size = windowSize();
    const WindowSize capped = cappedWindowSize(size, sizeCap);
    if (capped == size) return;
    SDL_SetWindowSize(window, capped.w, capped.h);
    // Brought back to the display's size, it is also brought back onto the
    // display, so that all of it shows.
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    const int keptX = std::max(bounds.x, std::min(x, bounds.x + bounds.w - capped.w));
    const int keptY = std::max(bounds.y, std::min(y, bounds.y + bounds.h - capped.h));
    if (keptX != x || keptY != y) SDL_SetWindowPosition(window, keptX, keptY);
}

void SdlWindow::Impl::readRefreshRate() {
    int refreshHz = kDefaultRefreshHz;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        refreshHz = mode.refresh_rate;
    }
    presentInterval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refreshHz));
}

void SdlWindow::Impl::tearDown() {
    closeAudio();
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = nullptr;
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    x11Fills.close();
    if (window != nullptr) SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
}

void SdlWindow::Impl::serveEvents() {
    bool running = true;
    bool repaint = false;  // the window needs the last picture again
    nextPresentSlot = Clock::now();
    while (running && !stopRequested.load()) {
        letAudioGoWhenQuiet();
        bool newPicture = false;
        {
            std::lock_guard lock(mutex);
            newPicture = handOver.waiting();
            if (everythingWanted) {
                repaint = true;
                wakePosted = false;
                everythingWanted = false;
            }
        }
        Uint32 waitMs = kIdleWaitMs;
        const Clock::time_point now = Clock::now();
        if (newPicture || repaint) {
            if (now >= nextPresentSlot) {
                std::lock_guard lock(mutex);
                if (newPicture) takePicture();
                paint(repaint ? PaintWhat::Everything : PaintWhat::Changes);
                repaint = false;
                nextPresentSlot = now + presentInterval;
                continue;
            }
            // Too early for the display: wait for the slot.
            waitMs = millisecondsUntil(nextPresentSlot, now);
        } else if (looksSoon) {
            const Clock::time_point look = *cadence.nextLook();
            if (now >= look) {
                // Nothing came when due: from here on a picture wakes
                // the thread. One that came meanwhile was not posted,
                // and the loop finds it before it waits.
                stopLooking();
                continue;
            }
            waitMs = millisecondsUntil(look, now);
        }
        SDL_Event event;
        // Returns early on any event; the loop measures against its own
        // slot, never against how long the wait was meant to last.
        if (SDL_WaitEventTimeout(&event, static_cast<int>(waitMs)) == 0) continue;
        handle(event, running, repaint);
        while (running && SDL_PollEvent(&event) == 1) handle(event, running, repaint);
        if (repaint) holdFills();
    }
}

void SdlWindow::Impl::holdFills() {
    std::lock_guard lock(mutex);
    fillPicture = PaintRect{};
}

Uint32 SdlWindow::Impl::millisecondsUntil(Clock::time_point moment, Clock::time_point now) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - now);
    return static_cast<Uint32>(std::max<std::chrono::milliseconds::rep>(1, left.count()));
}

void SdlWindow::Impl::stopLooking() {
    std::lock_guard lock(mutex);
    cadence.stopLooking();
    looksSoon = false;
}

void SdlWindow::Impl::takePicture() {
    changedCount = handOver.takeInto(shown, changed);
    wakePosted = false;
    cadence.took(handedAt);
    looksSoon = cadence.nextLook().has_value();
}

SdlWindow::SdlWindow() : impl_(std::make_unique<Impl>()) {}

SdlWindow::~SdlWindow() = default;

bool SdlWindow::open(std::string& error, WindowPlace place, Sound sound) {
    Impl& impl = *impl_;
    impl.place = place;
    impl.sound.store(sound);
    {
        std::lock_guard lock(impl.mutex);
        if (impl.opened) {
            error = trUtf8("the window was already opened");
            return false;
        }
        impl.opened = true;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = formatted(trUtf8("cannot make the keyboard pipe: %s"), std::strerror(errno));
        return false;
    }
    impl.keyReadFd = fds[0];
    impl.keyWriteFd = fds[1];
    const int flags = fcntl(impl.keyWriteFd, F_GETFL);
    if (flags < 0 || fcntl(impl.keyWriteFd, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = formatted(trUtf8("cannot set up the keyboard pipe: %s"), std::strerror(errno));
        return false;
    }

    try {
        impl.thread = std::thread([&impl] { impl.run(); });
    } catch (const std::system_error& failure) {
        error = formatted(trUtf8("cannot start the window thread: %s"), failure.what());
        return false;
    }

    std::unique_lock lock(impl.mutex);
    impl.openDone.wait(lock, [&impl] { return impl.openState != OpenState::Starting; });
    if (impl.openState == OpenState::Ready) {
        error.clear();
        return true;
    }
    error = impl.openError;
    lock.unlock();
    impl.thread.join();
    return false;
}

void SdlWindow::setEnterAsked(bool asked) {
    impl_->enterAsked.store(asked);
}

std::optional<Sound> SdlWindow::takeSoundChange() {
    switch (impl_->soundToldLast.exchange(Impl::kToldNothing)) {
        case Impl::kToldOn:
            return Sound::On;
        case Impl::kToldMuted:
            return Sound::Muted;
        default:
            return std::nullopt;
    }
}

void SdlWindow::setSteeredCursor(const std::optional<SteeredCursor>& steered) {
    std::lock_guard lock(impl_->mutex);
    impl_->steered = steered;
}

int SdlWindow::keyboardFd() const {
    return impl_->keyReadFd;
}

void SdlWindow::begin() {
    Impl& impl = *impl_;
    std::lock_guard lock(impl.mutex);
    impl.handOver.handBlack();
    impl.post(WindowCommand::Begin);
}

void SdlWindow::present(const Framebuffer& frame) {
    Impl& impl = *impl_;
    std::lock_guard lock(impl.mutex);
    if (!impl.threadAlive) return;
    if (impl.fillChanges(frame)) return;
    // The drawing marked what it changed: nothing need be compared here.
    if (!impl.handOver.hand(frame)) return;
    impl.handedAt = Impl::Clock::now();
    // One wake-up per shown picture is enough: the changes of later
    // pictures before it is taken go with this one. None is needed while
    // the window thread looks by itself.
    if (!impl.wakePosted && !impl.looksSoon) {
        impl.wakePosted = impl.post(WindowCommand::NewPicture);
    }
}

void SdlWindow::end(const Framebuffer& /*frame*/) {
    impl_->stop();
}

void SdlWindow::tone(int toneHz) {
    impl_->askTone(std::max(0, toneHz));
}

void SdlWindow::silence() {
    impl_->askTone(0);
}

}  // namespace platform
