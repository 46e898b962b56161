#pragma once
// When the window thread looks for the next picture by itself instead of
// being woken for it.

#include <chrono>
#include <optional>

namespace platform {

// Pictures handed over at least this often come at a steady pace (the
// moving stars, some 45 a second), and the next one is looked for when it
// is due instead of being woken for.
inline constexpr std::chrono::milliseconds kSteadyPictureInterval{50};
// How long after it is due the next picture is looked for: the pace wavers
// by less.
inline constexpr std::chrono::milliseconds kLookAfterDue{1};

// When the window looks for the next picture by itself. On X11 waking the
// window thread is a message through the display server, which costs both
// threads and the server more than a look at the right moment.
class PictureCadence {
  public:
    using Clock = std::chrono::steady_clock;

    // A picture handed over at `handedAt` was taken.
    void took(Clock::time_point handedAt);
    // When to look for the next picture unwoken; none: wait to be woken.
    std::optional<Clock::time_point> nextLook() const { return nextLook_; }
    // A look found nothing, or the game was handed a key whose answer must
    // not wait for a look: until the next picture is taken, the window
    // waits to be woken.
    void stopLooking() { nextLook_.reset(); }

  private:
    std::optional<Clock::time_point> lastHandedAt_;
    std::optional<Clock::time_point> nextLook_;
};

}  // namespace platform
