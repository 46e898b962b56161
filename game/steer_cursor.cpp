#include "game/steer_cursor.h"

#include "game/chat_message.h"
#include "screen/console.h"

namespace {

constexpr int kChatKey = 'd';
constexpr int kUp = 72;
constexpr int kLeft = 75;
constexpr int kRight = 77;
constexpr int kDown = 80;

std::int16_t wrapped(int value) {
    return static_cast<std::int16_t>((value + kBoardSize) % kBoardSize);
}

}  // namespace

std::uint8_t steerCursor(Board& board) {
    std::int16_t& curX = board.curX;
    std::int16_t& curY = board.curY;
    for (;;) {
        const std::uint8_t saved = board.get(curX, curY);
        board.set(curX, curY, CELL_CURSOR);
        board.draw();
        awaitKey();
        int key = getch();
        if (key == kChatKey) composeMessage();
        board.set(curX, curY, saved);
        board.draw();
        if (key != 0) return static_cast<std::uint8_t>(key);

        key = getch();
        switch (key) {
            case kUp:
                curY = wrapped(curY - 1);
                break;
            case kDown:
                curY = wrapped(curY + 1);
                break;
            case kLeft:
                curX = wrapped(curX - 1);
                break;
            case kRight:
                curX = wrapped(curX + 1);
                break;
            case 0:
                break;
            default:
                return static_cast<std::uint8_t>(key);
        }
    }
}
