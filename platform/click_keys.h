#pragma once
// A click in the window becomes the keys a person would type for it, found
// from the picture on show: the board whose white cursor shows is the one
// being steered, the click's cell is found from the boards' places, and the
// keys are the cursor's path there and Enter (a right click on the own
// board: `S`, which takes a segment back). The game sees only keys.

#include <string>

#include "platform/window_paint.h"
#include "screen/framebuffer.h"

namespace platform {

enum class MouseButton { Left, Right, Other };

// Whether the status line asks for Enter alone (an end or give-up text).
enum class EnterPrompt { Absent, Showing };

// `picture` is where the picture is shown in the window; (windowX, windowY)
// the click in window pixels. Empty when the click means nothing.
std::string keysForClick(const Framebuffer& shown, const PaintRect& picture, int windowX,
                         int windowY, MouseButton button, EnterPrompt enterPrompt);

}  // namespace platform
