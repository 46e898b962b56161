#pragma once
// The result of each game for the score keeper (game/score_keeper.h): once
// a game, at whichever end it came to, with the opponent that the other
// station's READY words named and the shots this station fired.

#include "game/game_events.h"
#include "game/score_keeper.h"

// Who plays the other station, as its READY words said: the computer at a
// level, or a person (also a station that said nothing of it).
Opponent opponentFromReadyWords();

// Tells the installed keeper the game's result, once a game (later calls
// for the same game do nothing), and shows the lines it gives back in the
// message panel in the salvo look.
void recordGame(Ending ending);

// The panel colour of the record's lines.
inline constexpr int kRecordColour = 13;
