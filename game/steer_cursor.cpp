#include "game/steer_cursor.h"

#include "game/board_view.h"
#include "game/chat_message.h"
#include "game/game_events.h"
#include "game/game_state.h"
#include "game/look.h"
#include "screen/console.h"
#include "screen/keys.h"

namespace {

std::int16_t wrapped(int value) {
    // Adding kBoardSize keeps the remainder from going negative: with ten cells, -1 gives 9 and 10
    // gives 0.
    return static_cast<std::int16_t>((value + kBoardSize) % kBoardSize);
}

BoardName nameOf(const Board& board) {
    return &board == &ownBoard ? BoardName::Own : BoardName::Target;
}

}  // namespace

std::uint8_t steerCursor(Board& board) {
    std::int16_t& curX = board.curX;
    std::int16_t& curY = board.curY;
    // The salvo look frames the cursor over the cell, which keeps its
    // value: what the dispatcher reads or draws meanwhile is the board as
    // it is. The design look paints the cell white and puts it back.
    const bool framed = salvoLook();
    for (;;) {
        const std::uint8_t saved = board.get(curX, curY);
        if (framed) {
            theGame.framedCursorOn = &board;
        } else {
            board.set(curX, curY, CELL_CURSOR);
        }
        showBoard(board);
        tellCursorShown(nameOf(board), curX, curY);
        awaitKey();
        int key = getch();
        tellCursorHidden(nameOf(board), curX, curY);
        if (key == kChatKey) composeMessage();
        if (framed) {
            theGame.framedCursorOn = nullptr;
        } else {
            board.set(curX, curY, saved);
        }
        showBoard(board);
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
