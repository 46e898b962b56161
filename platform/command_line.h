#pragma once
// The questions a desktop user may ask the program before any game: how it
// is played, which version it is, and how the games so far have gone.

#include <optional>
#include <string_view>

namespace platform {

// Answers --help, --version or --scores on standard output and gives the
// exit status (0, or 1 when the answer could not be written or the record
// could not be read); with none of them, gives none and the game starts. The game itself takes no
// arguments, so any other is ignored.
std::optional<int> answerCommandLine(int argc, const char* const* argv);

// What --help prints: the keys, every setting, and the ways to link two PCs.
std::string_view helpText();

}  // namespace platform
