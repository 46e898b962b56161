// Fuzz target: the waits for raw answers, a shot's cell and a peek's
// column, with messages and stray bytes arriving before and among them.

#include <algorithm>
#include <cstdio>
#include <string>

#include "fuzz/harness.h"
#include "game/answers.h"
#include "game/game_state.h"
#include "game/peek.h"
#include "link/catalogue.h"

namespace {

enum class Entry { ShotAnswer, PeekColumn, WholePeek, StaleBytes };
// Keep equal to the number of Entry values: the remainder is cast straight to Entry, so a smaller
// count would leave the last ones unrun.
constexpr int kEntries = 4;

}  // namespace

// The first byte picks the entry and the fleet, the second the peek's column, and readScript takes
// its events from what follows.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const std::uint8_t options = input.byte();
    const auto entry = static_cast<Entry>(options % kEntries);
    const char column = static_cast<char>('A' + input.byte() % kBoardSize);
    FuzzStation station;
    // The shift drops the two bits that chose the entry: options 14 gives 14 % 4 = 2, WholePeek,
    // and fleet byte 3.
    fillFleet(ownBoard, fleetStateFrom(static_cast<std::uint8_t>(options >> 2)));

    // Starts outside the cell values, so a first cell reported but never written fails the check
    // below.
    std::uint8_t cell = 0xFF;
    bool firstCellCame = false;
    char request[8];
    std::snprintf(request, sizeof request, kPeekFormat, column);
    const FuzzStation::Ending ending = station.run(readScript(input), [&] {
        switch (entry) {
            case Entry::ShotAnswer:
                cell = awaitCellByte();
                break;
            case Entry::PeekColumn: {
                bool repeated = false;
                firstCellCame = requestColumn(request, cell, repeated);
                break;
            }
            case Entry::WholePeek:
                downloadBoard();
                break;
            case Entry::StaleBytes:
                catchUpWithLine(0);
                settleLine(1000);
                break;
        }
    });
    const std::vector<std::string> texts = sentTexts(station.takeSent());
    // A wait that was cut short has no answer to judge, and cell may still be 0xFF.
    if (ending != FuzzStation::Ending::Returned) return 0;
    switch (entry) {
        case Entry::ShotAnswer:
            fuzzCheck(cell < 16, "a shot's answer is not a cell value");
            break;
        case Entry::PeekColumn:
            // A cut cable excuses a missing request; the empty test must come before front().
            fuzzCheck(station.cableCut() || (!texts.empty() && texts.front() == request),
                      "the peek request did not go first");
            if (firstCellCame) fuzzCheck(cell < 16, "a peek's first cell is not a cell value");
            break;
        case Entry::WholePeek:
            fuzzCheck(peekUsed == 1, "a finished peek is not marked as used");
            fuzzCheck(std::all_of(std::begin(peekBoard.cells), std::end(peekBoard.cells),
                                  [](std::uint8_t value) { return value < 16; }),
                      "the peeked board holds a byte that is not a cell value");
            break;
        // No result to compare here: the run itself is the test.
        case Entry::StaleBytes:
            break;
    }
    return 0;
}
