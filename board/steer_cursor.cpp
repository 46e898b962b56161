/*
 * Moves a cursor over the board with the arrow keys until another key is pressed, and returns that
 * key. While no key waits, the line is served through pollRemote. The cursor is written into the
 * cells themselves, so the saved value goes back before the position changes.
 */
#include "board/board.h"
#include "link/dispatcher.h"
#include "screen/chat_entry.h"
#include "screen/console.h"

namespace {

constexpr int kChatKey = 'd';
constexpr int kUp = 72;
constexpr int kLeft = 75;
constexpr int kRight = 77;
constexpr int kDown = 80;

std::int16_t wrapped(int value) {
    // Adding the size first keeps the remainder from going negative: -1 becomes 9, and 10 becomes
    // 0.
    return static_cast<std::int16_t>((value + kBoardSize) % kBoardSize);
}

}  // namespace

std::uint8_t Board::steerCursor() {
    for (;;) {
        const std::uint8_t saved = get(curX, curY);
        set(curX, curY, CELL_CURSOR);
        draw();
        while (pollRemote() != kKeyWaiting) {
        }
        int key = getch();
        if (key == kChatKey) composeMessage();
        set(curX, curY, saved);
        draw();
        if (key != 0) return static_cast<std::uint8_t>(key);

        // A first 0 announces an extended key, whose scan code is the next read.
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
