/*
 * Turns what happens in the game into events, each written to the transcript as one line of text
 * and then passed to the observers. The tell functions fill in the fields their kind of event
 * needs and hand it to publishGameEvent, which calls the observers directly, so a slow observer
 * holds up the game. The observer table is shared without a lock: register, remove and publish on
 * the same thread.
 */
#include "game/game_events.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "screen/transcript.h"

namespace {

// A station has few observers; a fixed table keeps publishing free of
// allocation on the game's thread.
constexpr std::size_t kMostObservers = 8;
// Only the first observerCount entries count; those beyond may still hold pointers to observers
// since removed. The table owns none of them.
std::array<GameObserver*, kMostObservers> observers{};
std::size_t observerCount = 0;

// The switch has no default, so a compiler that warns of unhandled enumerators points here when a
// Prompt is added. The question mark is left for a value outside the enum.
const char* promptName(Prompt prompt) {
    switch (prompt) {
        case Prompt::PlaceSegment:
            return "place";
        case Prompt::AwaitPeer:
            return "await-peer";
        case Prompt::Aim:
            return "aim";
        case Prompt::Receive:
            return "receive";
        case Prompt::FleetRefused:
            return "fleet-refused";
        case Prompt::Overflow:
            return "overflow";
        case Prompt::EnterToLeave:
            return "enter";
        case Prompt::ChatLine:
            return "chat";
    }
    return "?";
}

const char* endingName(Ending ending) {
    switch (ending) {
        case Ending::None:
            return "none";
        case Ending::Won:
            return "won";
        case Ending::Lost:
            return "lost";
        case Ending::GaveUp:
            return "gave-up";
        case Ending::PeerGaveUp:
            return "peer-gave-up";
        case Ending::LinkLost:
            return "link-lost";
    }
    return "?";
}

const char* cellName(CellNews cell) {
    switch (cell) {
        case CellNews::Water:
            return "water";
        case CellNews::Hit:
            return "hit";
        case CellNews::SunkWater:
            return "sunk-water";
    }
    return "?";
}

const char* shipName(ShipNews ship) {
    return ship == ShipNews::Sunk ? "sunk" : "floats";
}

}  // namespace

// A null pointer, or a ninth observer, is turned away without a sign to the caller. One added
// twice is called twice for each event.
void addGameObserver(GameObserver* observer) {
    if (observer == nullptr || observerCount == kMostObservers) return;
    observers[observerCount++] = observer;
}

// Closes the gap and keeps the others in order. Every entry for this observer goes, and an unknown
// one changes nothing. An observer must be removed before it is destroyed, since the table keeps a
// bare pointer.
void removeGameObserver(GameObserver* observer) {
    const auto end = observers.begin() + static_cast<std::ptrdiff_t>(observerCount);
    const auto kept = std::remove(observers.begin(), end, observer);
    observerCount = static_cast<std::size_t>(kept - observers.begin());
}

void removeAllGameObservers() {
    observerCount = 0;
}

// Writes the event's transcript line and returns the length that really stands in `text`, without
// the closing null. `size` must be at least 1, or the clamp at the end has no valid range.
int formatGameEvent(const GameEvent& event, char* text, int size) {
    const auto length = static_cast<std::size_t>(size);
    int written = 0;
    switch (event.kind) {
        case GameEventKind::CursorShown:
            written =
                std::snprintf(text, length, "event cursor %s %d %d",
                              event.board == BoardName::Own ? "own" : "target", event.x, event.y);
            break;
        case GameEventKind::CursorHidden:
            written = std::snprintf(text, length, "event cursor none");
            break;
        case GameEventKind::Asked:
            // The prompt decides what follows its name: an ending for EnterToLeave, a number for
            // placing, aiming and receiving, nothing for the rest. Aim with number 2 gives "event
            // asked aim 2".
            if (event.prompt == Prompt::EnterToLeave) {
                written =
                    std::snprintf(text, length, "event asked enter %s", endingName(event.ending));
            } else if (event.prompt == Prompt::PlaceSegment || event.prompt == Prompt::Aim ||
                       event.prompt == Prompt::Receive) {
                written = std::snprintf(text, length, "event asked %s %d", promptName(event.prompt),
                                        event.number);
            } else {
                written = std::snprintf(text, length, "event asked %s", promptName(event.prompt));
            }
            break;
        case GameEventKind::TargetCell:
            written = std::snprintf(text, length, "event target %d %d %s", event.x, event.y,
                                    cellName(event.cell));
            break;
        case GameEventKind::ShipReported:
            written = std::snprintf(text, length, "event ship %d %d %s %d", event.x, event.y,
                                    shipName(event.ship), event.shipSize);
            break;
        case GameEventKind::ShotLanded:
            // The ship's state and size are written only for a hit whose size is known: "event
            // landed 3 4 hit floats 2". With size 0 the line stops after "hit".
            if (event.cell == CellNews::Hit && event.shipSize > 0) {
                written = std::snprintf(text, length, "event landed %d %d hit %s %d", event.x,
                                        event.y, shipName(event.ship), event.shipSize);
            } else {
                written = std::snprintf(text, length, "event landed %d %d %s", event.x, event.y,
                                        cellName(event.cell));
            }
            break;
        case GameEventKind::FleetRevealed:
            written = std::snprintf(text, length, "event revealed %d %d", event.x, event.y);
            break;
        case GameEventKind::NewGameOffered:
            written = std::snprintf(text, length, "event new-game offered");
            break;
        case GameEventKind::PeerWantsNewGame:
            written = std::snprintf(text, length, "event new-game wanted");
            break;
        case GameEventKind::PeerLeft:
            written = std::snprintf(text, length, "event peer left");
            break;
        case GameEventKind::NewGameBegins:
            written = std::snprintf(text, length, "event new-game begins %d", event.number);
            break;
    }
    // snprintf returns the length it wanted, or a negative value on failure. A 70-character line
    // in a 64-byte buffer is thus reported as 63, and a failure as 0.
    return std::clamp(written, 0, size - 1);
}

void publishGameEvent(const GameEvent& event) {
    // With 32-bit numbers the longest line is a landed hit, at most 59 characters, so 64 bytes
    // hold every kind. Check this again when adding one.
    char line[64];
    const int length = formatGameEvent(event, line, sizeof line);
    // The transcript comes first, so an event that an observer publishes in turn is written after
    // the one that caused it.
    transcriptLine(line, static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < observerCount; ++i) observers[i]->onGameEvent(event);
}

void tellCursorShown(BoardName board, int x, int y) {
    publishGameEvent({.kind = GameEventKind::CursorShown, .board = board, .x = x, .y = y});
}

// The board and cell reach the observers only; the transcript line just says that no cursor shows.
void tellCursorHidden(BoardName board, int x, int y) {
    publishGameEvent({.kind = GameEventKind::CursorHidden, .board = board, .x = x, .y = y});
}

void tellAsked(Prompt prompt, int number) {
    publishGameEvent({.kind = GameEventKind::Asked, .prompt = prompt, .number = number});
}

// An ending has no kind of its own: it travels as an Asked event, so observers must look at the
// prompt before they read `ending`.
void tellEnding(Ending ending) {
    publishGameEvent(
        {.kind = GameEventKind::Asked, .prompt = Prompt::EnterToLeave, .ending = ending});
}

void tellTargetCell(int x, int y, CellNews cell) {
    publishGameEvent({.kind = GameEventKind::TargetCell, .x = x, .y = y, .cell = cell});
}

void tellShipReported(int x, int y, ShipNews ship, int shipSize) {
    publishGameEvent(
        {.kind = GameEventKind::ShipReported, .x = x, .y = y, .ship = ship, .shipSize = shipSize});
}

// `ship` and `shipSize` reach the observers for water too, but mean something only with a hit.
void tellShotLanded(int x, int y, CellNews cell, ShipNews ship, int shipSize) {
    publishGameEvent({.kind = GameEventKind::ShotLanded,
                      .board = BoardName::Own,
                      .x = x,
                      .y = y,
                      .cell = cell,
                      .ship = ship,
                      .shipSize = shipSize});
}

void tellFleetRevealed(int x, int y) {
    publishGameEvent(
        {.kind = GameEventKind::FleetRevealed, .board = BoardName::Target, .x = x, .y = y});
}

void tellNewGameOffered() {
    publishGameEvent({.kind = GameEventKind::NewGameOffered});
}

void tellPeerWantsNewGame() {
    publishGameEvent({.kind = GameEventKind::PeerWantsNewGame});
}

void tellPeerLeft() {
    publishGameEvent({.kind = GameEventKind::PeerLeft});
}

void tellNewGameBegins(int number) {
    publishGameEvent({.kind = GameEventKind::NewGameBegins, .number = number});
}
