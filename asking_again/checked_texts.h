#pragma once
// Where the texts of asking again and of the after-game go out and where
// their copies are taken: between two stations whose READYs both offer the
// text check (kTextCheckWord), each text goes with its check
// (link/text_check.h) and a copy whose check fails is a damaged copy;
// otherwise every text goes and is taken byte for byte as it is.

#include <cstddef>

// Sends `text` as a plain frame, with its check once the check is agreed.
void sendText(const char* text);

// Takes one copy of a received text in place: with the check offered, a
// copy whose check holds loses it (and shows that the other station offers
// it too), and one without a check that holds is refused once the other
// station has offered it. Returns whether the copy may be taken.
bool takeCopy(char* copy);

// The text of a frame received whole, "T#T#" with both copies alike, as
// takeCopy leaves it; `text` holds `size` bytes.
bool takeWholeText(const char* received, char* text, std::size_t size);
