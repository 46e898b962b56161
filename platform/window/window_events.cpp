// The window thread's events: commands from the game thread, keys and
// clicks turned into the PC key bytes the game reads, the window's own keys
// (full screen, sound), closing, and the changes that ask for a repaint.

#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <mutex>
#include <string>

#include "platform/event_wait.h"
#include "platform/window/click_keys.h"
#include "platform/window/sdl_keymap.h"
#include "platform/window/sdl_window_internal.h"

namespace platform {

void SdlWindow::Impl::handle(const SDL_Event& event, bool& running, bool& repaint) {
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
            const MouseButton button = event.button.button == SDL_BUTTON_LEFT ? MouseButton::Left
                                       : event.button.button == SDL_BUTTON_RIGHT
                                           ? MouseButton::Right
                                           : MouseButton::Other;
            int width = 0;
            int height = 0;
            SDL_GetWindowSize(window, &width, &height);
            std::string keys;
            {
                std::lock_guard lock(mutex);
                keys = keysForClick(steered, pictureRectIn(width, height), event.button.x,
                                    event.button.y, button,
                                    enterAsked.load() ? EnterPrompt::Showing : EnterPrompt::Absent);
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

void SdlWindow::Impl::toggleFullScreen() {
    const Uint32 flags = SDL_GetWindowFlags(window);
    const bool fullScreen =
        (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::Impl::toggleSound() {
    std::lock_guard lock(audioMutex);
    const Sound was = sound.load();
    sound.store(was == Sound::On ? Sound::Muted : Sound::On);
    followTheSpeaker();
    soundToldLast.store(was == Sound::On ? kToldMuted : kToldOn);
}

void SdlWindow::Impl::sendClose() {
    if (closeSent) return;
    closeSent = true;
    requestClose();
}

void SdlWindow::Impl::writeKeys(const unsigned char* bytes, int count) {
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

}  // namespace platform
