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
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/event_wait.h"
#include "platform/window/click_keys.h"
#include "platform/window/colour_fills.h"
#include "platform/window/sdl_keymap.h"
#include "platform/window/window_paint.h"
#include "platform/window/x11_fills.h"
#include "screen/framebuffer.h"

namespace platform {
namespace {

constexpr const char* kWindowTitle = "salvo";
constexpr int kDefaultRefreshHz = 60;
// Long enough to cost nothing while idle; a stop request that could not be
// posted as an event is still noticed within this time.
constexpr Uint32 kIdleWaitMs = 1000;

constexpr int kWantedSampleRateHz = 44100;
constexpr Uint16 kAudioBufferSamples = 512;  // about 12 ms: short tones keep their length

// Commands carried by the registered user event, in event.user.code.
enum class WindowCommand : Sint32 { NewPicture, Begin, Stop };

enum class OpenState { Starting, Ready, Failed };

// The sound device: none to be had (no audio, a failed open, or SDL gone),
// let go while the speaker is quiet, or open.
enum class AudioState { Unavailable, Closed, Open };

// How pictures reach the window: straight into the window's own pixels,
// where only the changed parts need to be sent, or through a renderer when
// one is asked for by name or the window's pixels are of a kind not
// painted here.
enum class PaintPath { Renderer, WindowSurface };

enum class PaintWhat { Changes, Everything };

constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr std::uint32_t kArgbPalette[kPaletteSize] = {
    kOpaque | kVgaPalette[0],  kOpaque | kVgaPalette[1],  kOpaque | kVgaPalette[2],
    kOpaque | kVgaPalette[3],  kOpaque | kVgaPalette[4],  kOpaque | kVgaPalette[5],
    kOpaque | kVgaPalette[6],  kOpaque | kVgaPalette[7],  kOpaque | kVgaPalette[8],
    kOpaque | kVgaPalette[9],  kOpaque | kVgaPalette[10], kOpaque | kVgaPalette[11],
    kOpaque | kVgaPalette[12], kOpaque | kVgaPalette[13], kOpaque | kVgaPalette[14],
    kOpaque | kVgaPalette[15],
};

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
    return std::string(what) + ": " + SDL_GetError();
}

SDL_Rect sdlRect(const PaintRect& rect) {
    return SDL_Rect{rect.x, rect.y, rect.w, rect.h};
}

// Pixel formats the window's own pixels are painted in; others go through
// SDL's software renderer.
bool paintableDirectly(const SDL_Surface* surface) {
    return surface != nullptr && surface->format != nullptr &&
           (surface->format->BytesPerPixel == 4 || surface->format->BytesPerPixel == 2);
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

void ignoreAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                       const char* /*format*/, ...) {}

// ALSA without a sound card prints a screenful of its own diagnostics while
// the open fails; running silent needs no such explanation. SDL loads the
// library itself, so its handler is set through the same loaded copy.
void quietAlsa() {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr || std::strcmp(driver, "alsa") != 0) return;
    void* library = SDL_LoadObject("libasound.so.2");
    if (library == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto setHandler =
        reinterpret_cast<SetHandler>(SDL_LoadFunction(library, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(&ignoreAlsaMessage);
    SDL_UnloadObject(library);
}

}  // namespace

struct SdlWindow::Impl {
    using Clock = std::chrono::steady_clock;

    // The pictures here (about a megabyte) are read at some thousand places
    // spread all over them for every picture of stars: on one huge page
    // those cost one address translation, not hundreds.
    static constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;
    static void* operator new(std::size_t bytes) {
        const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
        void* memory = std::aligned_alloc(kHugePageBytes, rounded);
        if (memory == nullptr) throw std::bad_alloc();
        madvise(memory, rounded, MADV_HUGEPAGE);  // only advice: refused, it still works
        return memory;
    }
    static void operator delete(void* memory) { std::free(memory); }

    // Shared by both threads, under `mutex`.
    std::mutex mutex;
    std::condition_variable openDone;
    OpenState openState = OpenState::Starting;
    std::string openError;
    bool opened = false;  // open() was called once; a window is not reopened
    WindowPlace place = WindowPlace::Centre;
    bool threadAlive = false;      // SDL is up on the window thread: events may be pushed
    bool wakePosted = false;       // a NewPicture event is on its way for it
    Clock::time_point handedAt{};  // when the latest picture was handed over
    // The window thread will look for the next picture unwoken
    // (PictureCadence). A key or click it hands the game clears it, so that
    // the picture answering it is painted at once.
    bool looksSoon = false;
    PictureHandOver handOver;

    // Set by the window thread before it reports to open(); fixed afterwards.
    Uint32 commandEventType = SDL_USEREVENT;

    std::thread thread;
    int keyReadFd = -1;
    int keyWriteFd = -1;  // the window thread's after open(); it closes it on leaving
    // Set under `audioMutex`, read by the audio callback.
    std::atomic<int> toneHz{0};
    // Turned over by F2 on the window thread, under `audioMutex`.
    std::atomic<Sound> sound{Sound::On};
    // The sound device is opened on the thread that asks for a tone, before
    // the tone starts, so that the tone keeps its whole length; the window
    // thread lets it go once the speaker has been quiet for a while.
    std::mutex audioMutex;
    AudioState audioState = AudioState::Unavailable;
    SDL_AudioDeviceID audioDevice = 0;
    SpeakerDeviceUse speakerUse;
    std::atomic<bool> stopRequested{false};

    // The window thread's alone.
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    PaintPath paintPath = PaintPath::Renderer;
    // The largest the window is let grow (windowSizeCap).
    WindowSize sizeCap;
    bool textureIsNew = true;  // holds nothing of `shown` yet
    // The window's pixels last painted, with its own palette: a new one
    // (after a resize) holds nothing yet.
    const SDL_Surface* paintedSurface = nullptr;
    int paintedWidth = 0;
    int paintedHeight = 0;
    Uint32 paintedFormat = SDL_PIXELFORMAT_UNKNOWN;
    std::uint32_t surfacePalette32[kPaletteSize] = {};
    std::uint16_t surfacePalette16[kPaletteSize] = {};
    // The same colours as the display's pixel values, for fills.
    std::uint32_t surfacePixelValues[kPaletteSize] = {};
    // While the window shows the picture at a whole multiple on an X
    // display, the game thread sends each picture's changes itself as
    // filled rectangles, on SDL's own connection (which SDL opens for use
    // from any thread), and nobody wakes the window thread. The window's
    // pixels are then left as they were, and painted whole before they
    // are sent again. Both threads paint only under `mutex`, so that the
    // display gets the pictures in their order.
    X11Fills x11Fills;
    ColourFills colourFills;
    PaintRect fillPicture;          // where fills go; empty: none may be sent
    bool surfaceBehind = false;     // the window's pixels miss what went as fills
    bool everythingWanted = false;  // a change too large for fills is to be painted
    // Parts of `shown` not yet painted, from takePicture().
    PaintRect changed[kMaxChangedRegions];
    int changedCount = 0;
    int audioRateHz = kWantedSampleRateHz;
    double audioPhase = 0.0;  // the audio callback's, position in the wave period
    Clock::duration presentInterval{};
    Clock::time_point nextPresentSlot{};
    PictureCadence cadence;
    bool closeSent = false;
    // What the window shows, under `mutex`.
    Framebuffer shown;
    // Set by the game's thread: the status line asks for Enter alone.
    std::atomic<bool> enterAsked{false};
    // Set by the game's thread, under `mutex`.
    std::optional<SteeredCursor> steered;

    ~Impl() {
        stop();
        if (keyWriteFd >= 0) close(keyWriteFd);
        if (keyReadFd >= 0) close(keyReadFd);
    }

    // --- game thread ---

    // Caller holds `mutex`.
    bool post(WindowCommand command) {
        if (!threadAlive) return false;
        SDL_Event event{};
        event.type = commandEventType;
        event.user.code = static_cast<Sint32>(command);
        return SDL_PushEvent(&event) == 1;
    }

    void stop() {
        std::unique_lock lock(mutex);
        if (!thread.joinable()) return;
        // The event queue keeps order, so every key or picture event sent
        // before is handled before the thread leaves.
        if (!post(WindowCommand::Stop)) stopRequested = true;
        lock.unlock();
        thread.join();
    }

    // Caller holds `mutex`. Sends the picture's changes as fills when the
    // window takes them; a change too large for fills is left to the
    // window thread to paint whole. Returns whether the picture was dealt
    // with here.
    bool fillChanges(const Framebuffer& frame) {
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

    // --- window thread ---

    void run() {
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

    bool setUp(std::string& error) {
        // The game thread owns SIGINT and SIGTERM; SDL must not turn them
        // into quit events of its own.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // Presents are spaced by this thread; vsync would only add a frame
        // of delay between a key and its picture.
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        // Else SDL would back the window's pixels with an OpenGL renderer of
        // its own.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = sdlFailure("cannot open a window");
            SDL_Quit();
            return false;
        }
        // With no display SDL settles for a driver that draws nowhere, and
        // the game would run in a window nobody can see. Only a driver
        // asked for by name (as the tests do) is taken.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || (drawsNowhere(driver) && !driverAskedFor(driver))) {
            error = std::string("cannot open a window: no display found (SDL offers only its \"") +
                    (driver != nullptr ? driver : "?") + "\" video driver)";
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
            error = sdlFailure("cannot open a window");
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
            error = sdlFailure("cannot draw in the window");
            tearDown();
            return false;
        }
        readRefreshRate();
        SDL_StartTextInput();
        initAudio();
        return true;
    }

    // Asks the desktop never to make the window larger than the cap, from
    // the displays as they are now.
    void capTheSize() {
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

    WindowSize windowSize() const {
        WindowSize size;
        SDL_GetWindowSize(window, &size.w, &size.h);
        return size;
    }

    bool overTheCap() const {
        const WindowSize size = windowSize();
        return cappedWindowSize(size, sizeCap) != size;
    }

    // A window made larger than the cap all the same, by a client that
    // ignores the window's hints or on a display without a window manager
    // to heed them, is made smaller again.
    void keepWithinTheCap() {
        capTheSize();
        const WindowSize size = windowSize();
        const WindowSize capped = cappedWindowSize(size, sizeCap);
        if (capped != size) SDL_SetWindowSize(window, capped.w, capped.h);
    }

    bool makeTexture() {
        if (renderer == nullptr) return false;
        if (texture != nullptr) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    kScreenWidth, kScreenHeight);
        textureIsNew = true;
        return texture != nullptr;
    }

    void readRefreshRate() {
        int refreshHz = kDefaultRefreshHz;
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
            mode.refresh_rate > 0) {
            refreshHz = mode.refresh_rate;
        }
        presentInterval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / refreshHz));
    }

    // Without sound the game runs silent; that is not an error. No device
    // is opened before a tone is heard.
    void initAudio() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        quietAlsa();
        std::lock_guard lock(audioMutex);
        audioState = AudioState::Closed;
    }

    // Any thread; sets the tone the game asks for (0: none).
    void askTone(int hz) {
        std::lock_guard lock(audioMutex);
        toneHz.store(hz);
        followTheSpeaker();
    }

    // Caller holds `audioMutex`.
    void followTheSpeaker() {
        speakerUse.set(toneHz.load(), sound.load(), Clock::now());
        if (speakerUse.heard() && audioState == AudioState::Closed) openAudioDevice();
    }

    // Window thread: a device quiet for long enough is let go.
    void letAudioGoWhenQuiet() {
        std::lock_guard lock(audioMutex);
        if (audioState != AudioState::Open || !speakerUse.quietLongEnough(Clock::now())) return;
        SDL_CloseAudioDevice(audioDevice);
        audioDevice = 0;
        audioState = AudioState::Closed;
    }

    // Caller holds `audioMutex`. A device that cannot be opened is not
    // asked for again: the game goes on silent.
    void openAudioDevice() {
        SDL_AudioSpec wanted{};
        wanted.freq = kWantedSampleRateHz;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = kAudioBufferSamples;
        wanted.callback = &Impl::fillAudio;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        audioDevice =
            SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (audioDevice == 0) {
            audioState = AudioState::Unavailable;
            return;
        }
        audioState = AudioState::Open;
        // The callback starts with the device, so these are settled first.
        audioRateHz = obtained.freq > 0 ? obtained.freq : kWantedSampleRateHz;
        audioPhase = 0.0;
        SDL_PauseAudioDevice(audioDevice, 0);
    }

    static void SDLCALL fillAudio(void* userdata, Uint8* stream, int lengthBytes) {
        auto* self = static_cast<Impl*>(userdata);
        fillSquareWave(reinterpret_cast<std::int16_t*>(stream),
                       lengthBytes / static_cast<int>(sizeof(std::int16_t)),
                       self->toneHz.load(std::memory_order_relaxed), self->audioRateHz,
                       self->sound.load(std::memory_order_relaxed), self->audioPhase);
    }

    void tearDown() {
        {
            // From here on a tone asks nothing of SDL.
            std::lock_guard lock(audioMutex);
            if (audioState == AudioState::Open) SDL_CloseAudioDevice(audioDevice);
            audioDevice = 0;
            audioState = AudioState::Unavailable;
        }
        if (texture != nullptr) SDL_DestroyTexture(texture);
        texture = nullptr;
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        x11Fills.close();
        if (window != nullptr) SDL_DestroyWindow(window);
        window = nullptr;
        SDL_Quit();
    }

    void serveEvents() {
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

    // The window may have changed its size: no fills go to it until it is
    // painted again.
    void holdFills() {
        std::lock_guard lock(mutex);
        fillPicture = PaintRect{};
    }

    // Rounded up, so that the wait does not end just short of the moment.
    static Uint32 millisecondsUntil(Clock::time_point moment, Clock::time_point now) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - now);
        return static_cast<Uint32>(std::max<std::chrono::milliseconds::rep>(1, left.count()));
    }

    // `looksSoon` follows `cadence`, for the game thread to read.
    void stopLooking() {
        std::lock_guard lock(mutex);
        cadence.stopLooking();
        looksSoon = false;
    }

    // Caller holds `mutex`.
    void takePicture() {
        changedCount = handOver.takeInto(shown, changed);
        wakePosted = false;
        cadence.took(handedAt);
        looksSoon = cadence.nextLook().has_value();
    }

    // Caller holds `mutex`.
    void paint(PaintWhat what) {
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

    void paintSurface(PaintWhat what) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!paintableDirectly(surface)) return;  // an exposure later paints it all
        if (surface != paintedSurface || surface->w != paintedWidth ||
            surface->h != paintedHeight || surface->format->format != paintedFormat) {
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

    void paintSurfacePart(SDL_Surface* surface, const PaintRect& picture, const PaintRect& output) {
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

    void paintThroughRenderer(PaintWhat what) {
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

    void handle(const SDL_Event& event, bool& running, bool& repaint) {
        if (event.type == commandEventType) {
            switch (static_cast<WindowCommand>(event.user.code)) {
                case WindowCommand::NewPicture:
                    break;  // only a wake-up: the loop looks at `handOver`
                case WindowCommand::Begin:
                    SDL_ShowWindow(window);
                    SDL_RaiseWindow(window);
                    break;
                case WindowCommand::Stop:
                    running = false;
                    break;
            }
            return;
        }
        switch (event.type) {
            case SDL_TEXTINPUT: {
                unsigned char bytes[sizeof event.text.text];
                writeKeys(bytes,
                          pcBytesForText(event.text.text, bytes, static_cast<int>(sizeof bytes)));
                break;
            }
            case SDL_KEYDOWN: {
                // A held key repeats as presses of its own, as on the PC.
                const KeyPressKind kind =
                    event.key.repeat != 0 ? KeyPressKind::Repeat : KeyPressKind::First;
                switch (routeForKey(event.key.keysym.sym, event.key.keysym.mod, kind)) {
                    case KeyRoute::Game: {
                        unsigned char bytes[2];
                        writeKeys(bytes, pcBytesForKey(event.key.keysym.sym, bytes));
                        break;
                    }
                    case KeyRoute::FullScreen:
                        toggleFullScreen();
                        // No size change follows when the window already
                        // filled the display, yet its frame has gone or come.
                        repaint = true;
                        break;
                    case KeyRoute::Sound:
                        toggleSound();
                        break;
                    case KeyRoute::Nowhere:
                        break;
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN: {
                const MouseButton button =
                    event.button.button == SDL_BUTTON_LEFT    ? MouseButton::Left
                    : event.button.button == SDL_BUTTON_RIGHT ? MouseButton::Right
                                                              : MouseButton::Other;
                int width = 0;
                int height = 0;
                SDL_GetWindowSize(window, &width, &height);
                std::string keys;
                {
                    std::lock_guard lock(mutex);
                    keys = keysForClick(
                        steered, pictureRectIn(width, height), event.button.x, event.button.y,
                        button, enterAsked.load() ? EnterPrompt::Showing : EnterPrompt::Absent);
                }
                writeKeys(reinterpret_cast<const unsigned char*>(keys.data()),
                          static_cast<int>(keys.size()));
                break;
            }
            case SDL_QUIT:
                sendClose();
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        sendClose();
                        break;
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                        readRefreshRate();
                        repaint = true;
                        break;
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        keepWithinTheCap();
                        repaint = true;
                        break;
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_RESTORED:
                        repaint = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_DISPLAYEVENT:
                // A display come, gone or turned changes the cap.
                keepWithinTheCap();
                break;
            case SDL_RENDER_DEVICE_RESET:
                makeTexture();
                repaint = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
                repaint = true;
                break;
            default:
                break;
        }
    }

    // The window's own flags, not a copy, say which way to go: the desktop
    // may have taken the window out of full screen itself.
    void toggleFullScreen() {
        const Uint32 flags = SDL_GetWindowFlags(window);
        const bool fullScreen =
            (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window, fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    // Turning the sound on in the middle of a tone opens the device here,
    // so that the rest of the tone is heard.
    void toggleSound() {
        std::lock_guard lock(audioMutex);
        const Sound was = sound.load();
        sound.store(was == Sound::On ? Sound::Muted : Sound::On);
        followTheSpeaker();
    }

    // Closing the window asks the run to end; the window itself stays
    // until the game ends graphics mode.
    void sendClose() {
        if (closeSent) return;
        closeSent = true;
        requestClose();
    }

    void writeKeys(const unsigned char* bytes, int count) {
        if (count <= 0) return;
        stopLooking();
        // One write of a few bytes on a pipe is all or nothing, so a scan
        // code never loses its leading 0. A full pipe means nobody reads:
        // the keys are dropped rather than stall the window.
        ssize_t written = 0;
        do {
            written = write(keyWriteFd, bytes, static_cast<std::size_t>(count));
        } while (written < 0 && errno == EINTR);
    }
};

SdlWindow::SdlWindow() : impl_(std::make_unique<Impl>()) {}

SdlWindow::~SdlWindow() = default;

bool SdlWindow::open(std::string& error, WindowPlace place, Sound sound) {
    Impl& impl = *impl_;
    impl.place = place;
    impl.sound.store(sound);
    {
        std::lock_guard lock(impl.mutex);
        if (impl.opened) {
            error = "the window was already opened";
            return false;
        }
        impl.opened = true;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot make the keyboard pipe: ") + std::strerror(errno);
        return false;
    }
    impl.keyReadFd = fds[0];
    impl.keyWriteFd = fds[1];
    const int flags = fcntl(impl.keyWriteFd, F_GETFL);
    if (flags < 0 || fcntl(impl.keyWriteFd, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = std::string("cannot set up the keyboard pipe: ") + std::strerror(errno);
        return false;
    }

    try {
        impl.thread = std::thread([&impl] { impl.run(); });
    } catch (const std::system_error& failure) {
        error = std::string("cannot start the window thread: ") + failure.what();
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
