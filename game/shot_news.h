#pragma once
// What each shot did, said in the message panel in the salvo look: where
// the player's shots fell and what they found, where the other player's
// shots fell and what they did to the fleet, and after every sinking how
// many ships of each size still float on that side. The lines are this
// station's own: nothing of them goes on the line.

#include <cstddef>

// Lines of their own colour: neither a chat line's nor a report's.
inline constexpr int kShotNewsColour = 11;

// Starts writing them, from the game's events; once a game.
void followShotsInPanel();

// A cell as the board labels it: its row letter, then its column digit
// ("B3" for x = 3, y = 1).
inline constexpr std::size_t kCellLabelBytes = 3;
void cellLabel(int x, int y, char (&label)[kCellLabelBytes]);
