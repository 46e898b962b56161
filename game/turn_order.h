#pragma once
// Who shoots first. Each station's READY says whether it had already heard
// the other's READY when its player finished placing (its claim), carries a
// random token for a tie, and says whether it has heard the other station
// yet. Both stations decide alike from the two claims: the one that
// finished first shoots; a tie goes to the higher token. A station that
// sends a bare READY plays by the original rule, which the claims meet.

#include <cstddef>
#include <cstdint>

enum class Claim : std::uint8_t { FinishedFirst = 1, FinishedSecond = 2 };
enum class Order { Undecided, Shoot, Receive };

struct TurnOrder {
    bool sent = false;  // our READY has gone out
    Claim ourClaim = Claim::FinishedFirst;
    std::uint32_t ourToken = 0;
    bool heardPeer = false;   // the other station's READY has been acted on
    bool peerIsBare = false;  // it sent READY without claims
    Claim peerClaim = Claim::FinishedFirst;
    std::uint32_t peerToken = 0;
    bool peerShooting = false;  // a shot came while we had not decided
};

extern TurnOrder turnOrder;

void resetTurnOrder();

// Our READY text: "READY <claim> <token> <heard>", followed by the words
// of what we offer (game/ready_words.h), each after a blank. It fits in
// kReadyTextSize with every word.
inline constexpr std::size_t kReadyTextSize = 72;
void formatReady(char* text, std::size_t size);

// What a received message says about READY: the first READY heard, a
// repeat, or one damaged on the line. `wantsReply` is set when the other
// station has not heard ours yet.
enum class ReadyNews { First, Again, Damaged };
ReadyNews takeReady(const char* received, bool& wantsReply);

Order decideOrder();

// Whether a READY of the other station's, even a damaged one, has shown one
// of the words (game/ready_words.h): a station that speaks them, which a
// READY of ours may reach more often.
bool readyWordsSeen();

// Whether a received text holds a READY with claims, even a damaged one:
// only a station of ours sends those.
bool carriesClaims(const char* received);
