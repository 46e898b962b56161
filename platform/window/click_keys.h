#pragma once
// A click in the window becomes the keys a person would type for it: the
// game says which board's cursor it steers and where that cursor stands,
// the click's cell is found from the boards' places, and the keys are the
// cursor's path there and Enter (a right click on the own board: `S`,
// which takes a segment back). The game sees only keys.

#include <optional>
#include <string>

#include "game/game_events.h"
#include "platform/window/picture_geometry.h"

namespace platform {

enum class MouseButton { Left, Right, Other };

// Whether the status line asks for Enter alone (an end or give-up text).
enum class EnterPrompt { Absent, Showing };

// The cursor the game steers while it waits for a key.
struct SteeredCursor {
    BoardName board;
    int x;
    int y;
};

// `steered` is the cursor the game waits on, if any; `picture` is where the
// picture is shown in the window; (windowX, windowY) the click in window
// pixels. Empty when the click means nothing.
std::string keysForClick(const std::optional<SteeredCursor>& steered, const PaintRect& picture,
                         int windowX, int windowY, MouseButton button, EnterPrompt enterPrompt);

}  // namespace platform
