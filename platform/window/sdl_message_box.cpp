#include "platform/window/sdl_message_box.h"

#include <SDL.h>

namespace platform {

void sdlErrorBox(const std::string& line) {
    // A box shown without video would bypass SDL_VIDEODRIVER and could wait
    // for a click on a display nobody watches.
    const bool startedHere = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (startedHere && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "salvo", line.c_str(), nullptr);
    if (startedHere) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace platform
