#pragma once
#include <cstdint>

// What pollRemote did: KeyWaiting when a key is waiting, otherwise what
// was acted on.
enum class PollResult : std::int8_t {
    KeyWaiting = 0,
    GotReady = -3,
    GotChat = -4,
    GotHitReport = -5,
    GotSunkReport = -6,
    GotShot = -1,
    DeadlinePassed = 1,  // only from serveLineUntil: the deadline came first
    NothingToDo = 2,     // only from actOnMessage: nothing in it to act on
};

// Returns 0 as soon as a key is waiting; otherwise receives one message
// from the other station and acts on it.
PollResult pollRemote();
// Serves the line until a key is waiting: every wait for a key does this
// once the stations have found each other.
void serveLineUntilKey();
// As pollRemote, but gives up at deadlineMs on the clock.
PollResult serveLineUntil(std::uint64_t deadlineMs);
// Acts on the message in rxBuffer.
PollResult actOnMessage();
// Sends our READY with what we know now.
void sendReady();

// Pieces of the message handling that the line extension shares.
void playHitFanfare();
// A chat line, a hit report and a sunk report as the player sees them:
// `shown` is the text after the keyword. A report is of the ship hit at
// (x, y) of the target board, `shipSize` segments long (0: not told); a
// sinking marks the water around that ship.
void showChat(char* shown);
void showHitReport(int x, int y, int shipSize, char* shown);
void showSunkReport(int x, int y, int shipSize, char* shown);
// The ship's size a report's text tells ("... barco de N canos."), or 0.
int reportedShipSize(const char* shown);
