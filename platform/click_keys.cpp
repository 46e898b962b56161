/*
 * Translates one mouse click into the key bytes that would do the same. The click is scaled from
 * window to picture pixels, looked up as a cell of the steered board, and spelled as arrows from
 * the cursor followed by the key that acts there. Nothing is kept between calls, and an empty
 * string means that the click does nothing.
 */
#include "platform/click_keys.h"

#include <optional>

#include "board/board.h"
#include "game/game_state.h"
#include "screen/framebuffer.h"
#include "screen/keys.h"

namespace platform {
namespace {

struct BoardPlace {
    int originX;
    int originY;
};

constexpr BoardPlace kOwnBoard{kOwnBoardX, kOwnBoardY};
constexpr BoardPlace kTargetBoard{kTargetBoardX, kTargetBoardY};

struct Cell {
    int x;
    int y;
};

// The cell under a picture pixel; a grid line belongs to no cell, so that a
// click between two cells never picks the wrong one.
std::optional<Cell> cellAt(const BoardPlace& board, int pictureX, int pictureY) {
    const int dx = pictureX - board.originX;
    const int dy = pictureY - board.originY;
    // Division rounds toward zero, so without this test a click just left of or above the board
    // would count as column or row 0.
    if (dx <= 0 || dy <= 0) return std::nullopt;
    if (dx % kCellPitch == 0 || dy % kCellPitch == 0) return std::nullopt;
    // Offsets 1 to kCellPitch - 1 give index 0, and kCellPitch + 1 gives 1.
    const Cell cell{dx / kCellPitch, dy / kCellPitch};
    if (!onBoard(cell.x, cell.y)) return std::nullopt;
    return cell;
}

std::string key(int code) {
    return std::string(1, static_cast<char>(code));
}

// At most one loop per axis runs: from (2,5) to (4,4) gives right, right, up. The path never wraps
// round an edge, and equal cells give no arrows.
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
    // Multiplying first matters in whole numbers: the offset is smaller than the width, so
    // dividing first would always give 0.
    const int pictureX = (windowX - picture.x) * kScreenWidth / picture.w;
    const int pictureY = (windowY - picture.y) * kScreenHeight / picture.h;

    if (steered) {
        const bool ownBoard = steered->board == BoardName::Own;
        // Only the board being steered takes clicks; the other is looked at.
        const std::optional<Cell> clicked =
            cellAt(ownBoard ? kOwnBoard : kTargetBoard, pictureX, pictureY);
        // While a cursor is steered, a click off its cells ends here, even if an Enter prompt is
        // showing.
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
