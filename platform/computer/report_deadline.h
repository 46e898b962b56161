#pragma once
// When the computer player stops waiting for the report of its last hit and
// fires on without it: the report follows the answer within a fanfare, so
// only a damaged line keeps it away, and the player must not wait for good.
// The times come from the caller, so the rule runs on any clock.

#include <chrono>
#include <optional>

namespace platform {

class ReportDeadline {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ReportDeadline(std::chrono::milliseconds patience) : patience_(patience) {}
    // After each event the player saw, at `now`: whether it waits for a
    // report now. The wait runs from the first event that found it waiting.
    void follow(bool awaitingReport, Clock::time_point now);
    // When the report is overdue; none while no report is awaited.
    std::optional<Clock::time_point> due() const { return due_; }
    bool overdue(Clock::time_point now) const { return due_ && now >= *due_; }
    // The player has been told that the report is overdue.
    void clear() { due_.reset(); }

  private:
    std::chrono::milliseconds patience_;
    std::optional<Clock::time_point> due_;
};

}  // namespace platform
