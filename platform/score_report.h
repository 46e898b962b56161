#pragma once
// What `salvo --scores` prints: the whole record of games, opponent by
// opponent, in the player's language. Reading it changes nothing: a damaged
// file is told of and left where it is, for the next game to keep aside.

#include <cstdio>
#include <string>

#include "game/score_record.h"

namespace platform {

// The record as text for the terminal (UTF-8): a heading that names the
// file, then each kind of opponent played against.
std::string scoreReport(const ScoreRecord& record, const std::string& file);

// Prints the record kept in `folder` on `out` and gives the exit status: 0
// when it was shown or there is none yet; 1, with the cause on `errors`,
// when it cannot be read as salvo writes it or the answer cannot be written.
int printScores(const std::string& folder, std::FILE* out, std::FILE* errors);

}  // namespace platform
