#pragma once
// What two salvo stations may add to the line between them. The game
// speaks only its own protocol unless an extension is installed and the
// other station's READY offered the same extension's word; then the few
// exchanges that can lose a move go through the extension instead.

#include <cstdint>
#include <optional>

#include "board/board.h"
#include "game/dispatcher.h"
#include "link/catalogue.h"

class LineExtension {
  public:
    virtual ~LineExtension() = default;
    // The word our READY carries to offer the extension.
    virtual ReadyWord readyWord() const = 0;
    // A received message in rxBuffer that is the extension's own, acted on
    // before the keyword search; nothing when the game's own handling
    // applies.
    virtual std::optional<PollResult> actOn(const char* received) = 0;
    // One shot at (x, y) of the target board: sent, answered, stored,
    // counted and drawn, with its report shown.
    virtual void shoot(int x, int y) = 0;
    // Sends the text the player typed (without the chat keyword).
    virtual void sendChat(const char* typed) = 0;
    // The ten cells of column x of the other station's own board.
    virtual void fetchColumn(int x, std::uint8_t (&cells)[kBoardSize]) = 0;
    // Called once the fleet is gone, before END goes out.
    virtual void beforeDefeat() = 0;
    // Called once END has gone, while the defeated station waits for the
    // Enter that ends it: returns as soon as a key is waiting. A winner that
    // missed every END still asks for the answer to its shots meanwhile.
    virtual void afterDefeat() = 0;
    // Work that falls due while the station waits for a key: how long the
    // wait may last at most (from nowMs), and the work once it is due.
    virtual std::uint64_t msUntilDue(std::uint64_t nowMs) const = 0;
    virtual void serviceDue() = 0;
    // Back to the state at program start.
    virtual void reset() = 0;
};

// Installs the extension the station offers (none: nullptr); our READY
// carries its word while it is installed.
void installLineExtension(LineExtension* extension);
// What the other station has shown of the installed extension's word
// (game/ready_words.h); nothing without one.
void notePeerOffersExtension();
void notePeerRefusesExtension();
bool peerOffersExtension();
// The installed extension, whatever the other station said.
LineExtension* offeredExtension();
// The installed extension once the other station has offered it too.
LineExtension* agreedExtension();
// The installed extension unless a READY of the other station's has shown
// that it does not offer it: its messages are understood before that, since
// only a station that heard our offer sends them, and each is answered in
// kind.
LineExtension* listeningExtension();
