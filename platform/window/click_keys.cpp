/*
 * Turns one click into a string of key codes, or an empty string when the click counts for
 * nothing. keysForClick drops clicks outside the picture, scales the rest to picture pixels and
 * has cellAt find the cell on the steered board. arrowsBetween then spells the path from the
 * cursor, and the closing key follows it. Nothing is remembered between clicks.
 */
#include "platform/window/click_keys.h"

#include <optional>

#include "board/board.h"
#include "board/geometry.h"
#include "screen/framebuffer.h"
#include "screen/keys.h"

namespace platform {
namespace {

struct Cell {
    int x;
    int y;
};

std::optional<Cell> cellAt(BoardName board, int pictureX, int pictureY) {
    const bool own = board == BoardName::Own;
    const std::optional<BoardCell> cell = cellUnderPixel(
        own ? kOwnBoardX : kTargetBoardX, own ? kOwnBoardY : kTargetBoardY, pictureX, pictureY);
    if (!cell) return std::nullopt;
    return Cell{cell->x, cell->y};
}

std::string key(int code) {
    return std::string(1, static_cast<char>(code));
}

// Steps across come before steps up or down, and each is two codes, the prefix and the arrow. From
// (2,3) to (4,2) gives right, right, up; equal cells give an empty string, which leaves just the
// closing key.
std::string arrowsBetween(Cell from, Cell to) {
    std::string keys;
    const std::string extended = key(kExtendedKey);
    for (int x = from.x; x < to.x; ++x) keys += extended + key(kArrowRight);
    for (int x = from.x; x > to.x; --x) keys += extended + key(kArrowLeft);
    for (int y = from.y; y < to.y; ++y) keys += extended + key(kArrowDown);
    for (int y = from.y; y > to.y; --y) keys += extended + key(kArrowUp);
    return keys;
}

}  // namespace

std::string keysForClick(const std::optional<SteeredCursor>& steered, const PaintRect& picture,
                         int windowX, int windowY, MouseButton button, EnterPrompt enterPrompt) {
    if (picture.empty() || button == MouseButton::Other) return {};
    if (windowX < picture.x || windowY < picture.y || windowX >= picture.x + picture.w ||
        windowY >= picture.y + picture.h) {
        return {};
    }
    // Multiplying before dividing keeps the precision, and the bounds check above holds the result
    // between 0 and kScreenWidth - 1.
    const int pictureX = (windowX - picture.x) * kScreenWidth / picture.w;
    const int pictureY = (windowY - picture.y) * kScreenHeight / picture.h;

    if (steered) {
        const bool ownBoard = steered->board == BoardName::Own;
        // Only the board being steered takes clicks; the other is looked at.
        const std::optional<Cell> clicked = cellAt(steered->board, pictureX, pictureY);
        if (!clicked) return {};
        const Cell cursor{steered->x, steered->y};
        if (button == MouseButton::Right) {
            return ownBoard ? arrowsBetween(cursor, *clicked) + key(kTakeBack) : std::string();
        }
        return arrowsBetween(cursor, *clicked) + key(kEnter);
    }
    if (button == MouseButton::Left && enterPrompt == EnterPrompt::Showing) return key(kEnter);
    return {};
}

}  // namespace platform
