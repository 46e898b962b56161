#include "game/peek.h"

#include <cstdio>

#include "game/answers.h"
#include "game/game_state.h"
#include "game/line_extension.h"
#include "link/catalogue.h"
#include "screen/status_box.h"

namespace {

// Longer than the other station's 500 ms before an acknowledgement and its
// 25 ms between answer bytes, so that an answer to a repeated request has
// come and gone before the next request.
constexpr int kRepeatedAnswerQuietMs = 1000;

}  // namespace

void downloadBoard() {
    peekUsed = 1;
    for (int x = 0; x < kBoardSize; ++x) {
        char request[8];
        std::snprintf(request, sizeof request, kPeekFormat, kFirstColumnLetter + x);
        showStatus(request, 10, 300);
        if (LineExtension* extension = agreedExtension()) {
            std::uint8_t cells[kBoardSize] = {};
            extension->fetchColumn(x, cells);
            for (int y = 0; y < kBoardSize; ++y) peekBoard.set(x, y, cells[y]);
            peekBoard.draw();
            continue;
        }
        std::uint8_t cell = 0;
        bool repeated = false;
        const bool firstCellCame = requestColumn(request, cell, repeated);
        for (int y = 0; y < kBoardSize; ++y) {
            if (y > 0 || !firstCellCame) cell = awaitCellByte();
            if (isOwnBoardValue(cell)) peekBoard.set(x, y, cell);
        }
        peekBoard.draw();
        // The other station answers every copy of a repeated request; the
        // extra answers are not the next column.
        if (repeated) settleLine(kRepeatedAnswerQuietMs);
    }
}
