#pragma once
// After the game, between two salvo stations whose READY words agree on it:
// as a game ends by a sunk fleet or a give-up, each station shows the other
// its fleet (asked again until the other has it), and the other draws the
// segments it never hit; while the end's text waits for Enter, N asks for
// a new game, which begins on both stations once both players have asked;
// Enter leaves and tells the other station. Every frame names its game, so
// that a repeat from the end of a game before is answered in kind and
// never taken for one of this game.

#include <cstdint>

#include "after_game/frames.h"
#include "game/after_game.h"

// Where the line under the end's text goes: above it, between the boards
// and the status line, so that the message panel keeps its room.
inline constexpr int kOfferLineY = 278;
// A reveal and a wish are sent again after a silence, each half as long
// again up to the longest, as asking again does.
inline constexpr int kRevealSilenceMs = 500;
inline constexpr int kWishSilenceMs = 500;
inline constexpr int kLongestAfterGameSilenceMs = 3000;
// The departure goes a few times, a little apart, and then the station ends.
inline constexpr int kDepartureCopies = 3;
inline constexpr int kDepartureGapMs = 100;
// How long the end's wait listens at most before it looks again at the
// keys, the link and what falls due.
inline constexpr int kEndIdleWaitMs = 250;
// The panel colour of what the other player chose.
inline constexpr int kPeerChoiceColour = 15;

class AfterGameExtension final : public AfterGame {
  public:
    ReadyWord readyWord() const override { return ReadyWord::AfterGame; }
    std::optional<PollResult> actOn(const char* received) override;
    void atEnd(Ending ending, const EndText& text) override;
    void leaveAtOnce() override;
    void beginNextGame() override;
    void reset() override;

    unsigned game() const { return game_; }

  private:
    struct Repeat {
        bool due = false;  // sent, and to be sent again until answered
        int silenceMs = 0;
        std::uint64_t againAtMs = 0;
    };

    void take(const char* received);
    void takeReveal(unsigned game, const FleetCells& cells);
    void takeWish(Started started);
    void peerGone();
    void wish();
    [[noreturn]] void startNext();
    void depart();
    void serviceDue();
    int msUntilDue() const;
    void showEndTexts();
    void showPanelAndEndTexts();
    void send(const char* text);
    void sendWish(unsigned game, Started started);
    void schedule(Repeat& repeat, int silenceMs);
    void sendAgainWhenDue(Repeat& repeat, const char* text);

    unsigned game_ = 1;
    // This game's end.
    bool atEnd_ = false;
    Ending ending_ = Ending::None;
    EndText endText_{"", 0};
    bool offered_ = false;  // N starts a new game at this end
    char reveal_[96] = {};
    Repeat revealRepeat_;
    bool revealCame_ = false;
    bool weWish_ = false;
    char wish_[24] = {};
    Repeat wishRepeat_;
    bool peerWishes_ = false;
    Started peerStarted_ = Started::Not;
    bool peerGone_ = false;  // left, or the line went
};
