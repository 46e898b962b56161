#include "game/steer_cursor.h"

#include "game/chat_message.h"
#include "game/game_events.h"
#include "game/game_state.h"
#include "screen/console.h"
#include "screen/keys.h"

namespace {

std::int16_t wrapped(int value) {
    return static_cast<std::int16_t>((value + kBoardSize) % kBoardSize);
}

BoardName nameOf(const Board& board) {
    return &board == &ownBoard ? BoardName::Own : BoardName::Target;
}

}  // namespace

std::uint8_t steerCursor(Board& board) {
    std::int16_t& curX = board.curX;
    std::int16_t& curY = board.curY;
    for (;;) {
        const std::uint8_t saved = board.get(curX, curY);
        board.set(curX, curY, CELL_CURSOR);
        board.draw();
        tellCursorShown(nameOf(board), curX, curY);
        awaitKey();
        int key = getch();
        tellCursorHidden(nameOf(board), curX, curY);
        if (key == kChatKey) composeMessage();
        board.set(curX, curY, saved);
        board.draw();
        if (key != kExtendedKey) return static_cast<std::uint8_t>(key);

        key = getch();
        switch (key) {
            case kArrowUp:
                curY = wrapped(curY - 1);
                break;
            case kArrowDown:
                curY = wrapped(curY + 1);
                break;
            case kArrowLeft:
                curX = wrapped(curX - 1);
                break;
            case kArrowRight:
                curX = wrapped(curX + 1);
                break;
            case kExtendedKey:
                break;
            default:
                return static_cast<std::uint8_t>(key);
        }
    }
}
