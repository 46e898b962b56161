#pragma once
// Asking again: between two salvo stations, a shot, its answer and its
// report, a peek column and a chat line each survive a line that loses,
// damages or repeats bytes. Every request carries its number, or names
// what it asks for, so that the station asked knows a repeat and answers
// it again without acting twice; the asking station asks again after a
// silence that no normal answer takes, a bounded number of times, and then
// waits as the game always has, with Escape and a lost link as ways out.

#include <cstdint>

#include "asking_again/frames.h"
#include "game/line_extension.h"

// Silences after which a request is sent again. An answer to a shot
// leaves at once, but the station shot at may still be sounding the
// fanfare of the shot before (150 ms); a column follows its request after
// the same 750 ms that an acknowledged request and ten paced cells take.
inline constexpr int kShotSilenceMs = 500;
inline constexpr int kShotAsks = 20;
inline constexpr int kColumnPauseMs = 750;
inline constexpr int kColumnSilenceMs = 1500;
inline constexpr int kColumnAsks = 10;
inline constexpr int kChatSilenceMs = 500;
inline constexpr int kChatAsks = 6;
// The fanfare the station shot at sounds before its report would go.
inline constexpr int kFanfareMs = 150;
// How long a defeated station waits for the shooter to say that it has the
// answer to the last shot, before it sends END all the same.
inline constexpr int kSeenWaitMs = 3000;
// Chat lines waiting to be confirmed at once; a player types far slower.
inline constexpr int kPendingChats = 4;
// Chat lines remembered as shown, so that a repeat is not shown again.
inline constexpr int kRememberedChats = 16;

class AskingAgain final : public LineExtension {
  public:
    ReadyWord readyWord() const override { return ReadyWord::AskAgain; }
    std::optional<PollResult> actOn(const char* received) override;
    void shoot(int x, int y) override;
    void sendChat(const char* typed) override;
    void fetchColumn(int x, std::uint8_t (&cells)[kBoardSize]) override;
    void beforeDefeat() override;
    std::uint64_t msUntilDue(std::uint64_t nowMs) const override;
    void serviceDue() override;
    void reset() override;

  private:
    struct PendingChat {
        bool waiting = false;
        std::uint32_t number = 0;
        int sends = 0;
        std::uint64_t askAgainAtMs = 0;
        char text[128] = {};
    };

    struct PendingReport {
        bool waiting = false;
        ShotAnswer answer;
        int x = 0;
        int y = 0;
        std::uint64_t dueAtMs = 0;
    };

    PollResult answerShot(const NumberedShot& shot);
    void showDueReport(std::uint64_t now);
    PollResult showChatOnce(std::uint32_t number, char* line);
    void answerColumnRequest(int x);
    void takeAnswer(const ShotAnswer& answer);
    void takeColumn(int x, const std::uint8_t (&cells)[kBoardSize]);
    void takeChatRead(std::uint32_t number);
    template <typename Done>
    void askUntil(const char* request, int silenceMs, int asks, Done done);

    // As the shooter.
    std::uint32_t shotsFired_ = 0;
    std::uint32_t awaitedShot_ = 0;  // 0: none
    bool answered_ = false;
    ShotAnswer answer_;
    PendingReport report_;
    // As the station shot at.
    std::uint32_t lastShotTaken_ = 0;
    std::uint32_t seenByPeer_ = 0;  // the last of its shots it says it has the answer to
    char lastAnswer_[32] = {};
    // The peek.
    int awaitedColumn_ = -1;
    bool columnCame_ = false;
    std::uint8_t column_[kBoardSize] = {};
    // Chat lines.
    std::uint32_t chatsSent_ = 0;
    PendingChat pending_[kPendingChats];
    std::uint32_t shownChats_[kRememberedChats] = {};
    int nextShownSlot_ = 0;
};
