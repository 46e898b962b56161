#pragma once
// One whole game on the fake machine, the same in every language: the
// station's player and the scripted other station act on the game's events
// and on the line, never on the texts the screen shows. The player places
// the fleet (its last segment first where it joins two ships, so that the
// fleet is refused), chats, shoots first and sinks the other fleet in ten
// turns; the other station chats, hits one ship, sinks another, reports
// each hit of the player's and, beaten, sends END.

#include <functional>
#include <string>
#include <vector>

#include "game/game_events.h"

struct WholeGame {
    int exitStatus = -1;
    std::string trouble;              // why the script could not go on, if it could not
    std::vector<std::string> shown;   // the transcript but the events: what the player saw
    std::vector<std::string> events;  // the events' transcript lines
    std::string sent;                 // every byte the station put on the line
    std::string received;             // every byte the other station put on it
};

// Called at each event of the game, before the player acts on it; the
// screen (screenBuffer()) is as the game has drawn it by then.
using EventWatch = std::function<void(const GameEvent& event)>;

WholeGame playWholeGame(const EventWatch& watch = {});
