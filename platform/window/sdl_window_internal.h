#pragma once
// What the pieces of the SDL window share: the state both threads keep,
// under which lock, and the window thread's own. The window and its thread
// are in sdl_window.cpp, its events in window_events.cpp, its painting in
// window_painting.cpp and its sound in window_sound.cpp.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/window/changed_regions.h"
#include "platform/window/click_keys.h"
#include "platform/window/colour_fills.h"
#include "platform/window/picture_cadence.h"
#include "platform/window/picture_geometry.h"
#include "platform/window/picture_handover.h"
#include "platform/window/sdl_window.h"
#include "platform/window/square_wave.h"
#include "platform/window/x11_fills.h"
#include "screen/framebuffer.h"

namespace platform {

constexpr int kWantedSampleRateHz = 44100;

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

// Pixel formats the window's own pixels are painted in; others go through
// SDL's software renderer.
bool paintableDirectly(const SDL_Surface* surface);

struct SdlWindow::Impl {
    using Clock = std::chrono::steady_clock;

    // The pictures here (about a megabyte) are read at some thousand places
    // spread all over them for every picture of stars: on one huge page
    // those cost one address translation, not hundreds.
    static constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;
    static void* operator new(std::size_t bytes);
    static void operator delete(void* memory);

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
    // Set by the window's thread when F2 turns the sound on or off, taken by
    // the game's: the last change not yet told.
    static constexpr int kToldNothing = 0;
    static constexpr int kToldOn = 1;
    static constexpr int kToldMuted = 2;
    std::atomic<int> soundToldLast{kToldNothing};
    // Set by the game's thread, under `mutex`.
    std::optional<SteeredCursor> steered;

    ~Impl();

    // --- the window and its thread (sdl_window.cpp): game thread ---

    // Caller holds `mutex`.
    bool post(WindowCommand command);
    void stop();

    // --- the window and its thread: window thread ---

    void run();
    bool setUp(std::string& error);
    void tearDown();
    void serveEvents();
    // Rounded up, so that the wait does not end just short of the moment.
    static Uint32 millisecondsUntil(Clock::time_point moment, Clock::time_point now);
    // `looksSoon` follows `cadence`, for the game thread to read.
    void stopLooking();
    // Caller holds `mutex`.
    void takePicture();
    // The window may have changed its size: no fills go to it until it is
    // painted again.
    void holdFills();
    // Asks the desktop never to make the window larger than the cap, from
    // the displays as they are now.
    void capTheSize();
    WindowSize windowSize() const;
    bool overTheCap() const;
    // A window made larger than the cap all the same, by a client that
    // ignores the window's hints or on a display without a window manager
    // to heed them, is made smaller again.
    void keepWithinTheCap();
    void readRefreshRate();

    // --- painting (window_painting.cpp) ---

    // Caller holds `mutex`. Sends the picture's changes as fills when the
    // window takes them; a change too large for fills is left to the
    // window thread to paint whole. Returns whether the picture was dealt
    // with here.
    bool fillChanges(const Framebuffer& frame);
    bool makeTexture();
    // Caller holds `mutex`.
    void paint(PaintWhat what);
    void paintSurface(PaintWhat what);
    void paintSurfacePart(SDL_Surface* surface, const PaintRect& picture, const PaintRect& output);
    void paintThroughRenderer(PaintWhat what);

    // --- events, keys and clicks: window thread (window_events.cpp) ---

    void handle(const SDL_Event& event, bool& running, bool& repaint);
    // The window's own flags, not a copy, say which way to go: the desktop
    // may have taken the window out of full screen itself.
    void toggleFullScreen();
    // Turning the sound on in the middle of a tone opens the device here,
    // so that the rest of the tone is heard.
    void toggleSound();
    // Closing the window asks the run to end; the window itself stays
    // until the game ends graphics mode.
    void sendClose();
    void writeKeys(const unsigned char* bytes, int count);

    // --- sound (window_sound.cpp) ---

    // Without sound the game runs silent; that is not an error. No device
    // is opened before a tone is heard.
    void initAudio();
    // Any thread; sets the tone the game asks for (0: none).
    void askTone(int hz);
    // Caller holds `audioMutex`.
    void followTheSpeaker();
    // Window thread: a device quiet for long enough is let go.
    void letAudioGoWhenQuiet();
    // Caller holds `audioMutex`. A device that cannot be opened is not
    // asked for again: the game goes on silent.
    void openAudioDevice();
    static void SDLCALL fillAudio(void* userdata, Uint8* stream, int lengthBytes);
    // Lets the sound device go for good: from here on a tone asks nothing
    // of SDL.
    void closeAudio();
};

}  // namespace platform
