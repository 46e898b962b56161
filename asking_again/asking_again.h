#pragma once
// Asking again: between two salvo stations, a shot, its answer and its
// report, a peek column and a chat line each survive a line that loses,
// damages or repeats bytes. Every request carries its number, or names
// what it asks for, so that the station asked knows a repeat and answers
// it again without acting twice; the asking station asks again after a
// silence that no normal answer takes, and at once when a damaged answer
// shows that the line is alive, until the answer comes: a lost link and
// Escape are the only other ways out. The silences grow, so that a line
// that has gone quiet costs a frame every few seconds.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "asking_again/frames.h"
#include "game/line_extension.h"

// Silences after which a request is sent again. An answer to a shot
// leaves at once, but the station shot at may still be sounding the
// fanfare of the shot before (150 ms); a column follows its request after
// the same 750 ms that an acknowledged request and ten paced cells take.
// Each silence that passes without a word grows by half, up to the longest:
// through 5% byte faults a column can take several rounds, and a player
// should not wait long between them, while a frame every 2 s on a line
// that has gone quiet costs nothing.
inline constexpr int kShotSilenceMs = 500;
inline constexpr int kColumnPauseMs = 750;
inline constexpr int kColumnSilenceMs = 1500;
inline constexpr int kChatSilenceMs = 500;
inline constexpr int kLongestSilenceMs = 2000;
// A damaged answer asks again at once, but never sooner than this after
// the request: the rest of a frame in flight may still bring the answer.
inline constexpr int kSoonestAskAgainMs = 200;
// The fanfare the station shot at sounds before its report would go.
inline constexpr int kFanfareMs = 150;
// Copies of frames, each with how often it came, remembered so that a copy
// of a repeat that agrees with one of them is taken: two copies alike, as
// in a whole frame, only from two frames.
inline constexpr int kRememberedCopies = 16;
inline constexpr int kLongestCopy = 48;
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
    void afterDefeat() override;
    std::uint64_t msUntilDue(std::uint64_t nowMs) const override;
    void serviceDue() override;
    void reset() override;

  private:
    struct PendingChat {
        bool waiting = false;
        std::uint32_t number = 0;
        int silenceMs = 0;
        std::uint64_t askAgainAtMs = 0;
        char text[128] = {};
    };

    // What a copy asks or answers, by kind and number: two copies with the
    // same key and different texts are two readings of one request.
    enum class CopyKind : std::uint8_t {
        Shot,
        Answer,
        Seen,
        Chat,
        ChatRead,
        ColumnRequest,
        Column
    };
    struct CopyKey {
        CopyKind kind = CopyKind::Shot;
        std::uint32_t number = 0;
        bool operator==(const CopyKey&) const = default;
    };
    struct RememberedCopy {
        char text[kLongestCopy] = {};
        CopyKey key;
        int votes = 0;  // 0: a free slot
    };

    struct PendingReport {
        bool waiting = false;
        ShotAnswer answer;
        int x = 0;
        int y = 0;
        std::uint64_t dueAtMs = 0;
    };

    static std::optional<CopyKey> keyOf(const char* text);
    bool agreedText(const char* received, char* text, std::size_t size);
    // Adds `votes` to a copy of asking again; returns its votes now (0 for
    // a text that is not remembered).
    int remember(const char* copy, int votes);
    // Another reading of the same request has at least `votes` votes.
    bool outvoted(const char* copy, int votes) const;
    void noteDamaged(const char* received);
    PollResult answerShot(const NumberedShot& shot);
    void showDueReport(std::uint64_t now);
    PollResult showChatOnce(std::uint32_t number, char* line);
    void answerColumnRequest(int x);
    void takeAnswer(const ShotAnswer& answer);
    void takeColumn(int x, const std::uint8_t (&cells)[kBoardSize]);
    void takeChatRead(std::uint32_t number);
    // Whether a request goes out as the wait begins, or only once a first
    // silence has passed (it has just gone, as something else).
    enum class FirstAsk : std::uint8_t { Now, AfterSilence };
    template <typename Done>
    void askUntil(const char* request, const char* answerKeyword, int silenceMs, FirstAsk firstAsk,
                  Done done);
    void giveUpChat(PendingChat& chat);

    // As the shooter.
    std::uint32_t shotsFired_ = 0;
    std::uint32_t awaitedShot_ = 0;  // 0: none
    bool answered_ = false;
    ShotAnswer answer_;
    std::uint32_t lastStored_ = 0;  // the last of our shots whose answer we have
    PendingReport report_;
    // As the station shot at.
    std::uint32_t lastShotTaken_ = 0;
    std::uint32_t seenByPeer_ = 0;  // the last of its shots it says it has the answer to
    char lastAnswer_[32] = {};
    // The peek.
    int awaitedColumn_ = -1;
    bool columnCame_ = false;
    std::uint8_t column_[kBoardSize] = {};
    // The keyword of the answer asked for, and whether a damaged frame of
    // it came: the other station is there and answers.
    const char* awaitedKeyword_ = nullptr;
    bool damagedAnswer_ = false;
    RememberedCopy copies_[kRememberedCopies];
    int nextCopySlot_ = 0;
    // Chat lines.
    std::uint32_t chatsSent_ = 0;
    PendingChat pending_[kPendingChats];
    std::uint32_t shownChats_[kRememberedChats] = {};
    int nextShownSlot_ = 0;
};
