#pragma once
// The texts of the after-game (the keywords and formats are in the line's
// catalogue): the reveal of a fleet, its receipt, the wish for a new game
// and the departure. Each names the game it belongs to, so that a repeat
// from an earlier game is never taken for one of this game. A parser takes
// a whole text exactly as its format writes it, and nothing else.

#include <array>
#include <cstddef>
#include <cstdint>

#include "board/board.h"

// Cells by x * 10 + y, as the boards keep them.
using FleetCells = std::array<bool, kBoardSize * kBoardSize>;
// The most segments a reveal may name: a whole fleet.
inline constexpr int kMostRevealedSegments = 25;

// "FROTA <game> <cells>": the segments of `board` (intact or hit), each as
// its column letter and row digit, column by column.
void formatReveal(char* text, std::size_t size, unsigned game, const Board& board);
// At most kMostRevealedSegments cells, each on the board and named once.
bool parseReveal(const char* text, unsigned& game, FleetCells& cells);

// "RECEBI <game>".
void formatRevealReceived(char* text, std::size_t size, unsigned game);
bool parseRevealReceived(const char* text, unsigned& game);

// "NOVO <game> <started 0|1>".
enum class Started : std::uint8_t { Not = 0, Already = 1 };
void formatNewGame(char* text, std::size_t size, unsigned game, Started started);
bool parseNewGame(const char* text, unsigned& game, Started& started);

// "ADEUS <game>".
void formatDeparture(char* text, std::size_t size, unsigned game);
bool parseDeparture(const char* text, unsigned& game);

// Whether a received frame, whole or not, begins the way one of these
// texts does: such a frame is never one of the game's own, and a damaged
// one is dropped rather than read the game's way.
bool looksLikeAfterGameText(const char* received);
