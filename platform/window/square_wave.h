#pragma once
// The speaker's sound, kept apart from SDL: a square wave at the tone's
// pitch, or silence.

#include <chrono>
#include <cstdint>

namespace platform {

// Whether tones reach the speaker. Muted tones still take their time, so the
// game runs the same either way.
enum class Sound { On, Muted };

// A tenth of full scale.
inline constexpr std::int16_t kToneAmplitude = 3000;

// Writes `count` samples of the tone at `sampleRateHz`, going on from
// `phase` (the position in the wave's period, from 0 up to 1) and leaving it
// where the next call carries on. Muted sound, no tone (0 Hz or less) and a
// pitch at or above half the sample rate are silence, and start the next
// tone afresh.
void fillSquareWave(std::int16_t* samples, int count, int toneHz, int sampleRateHz, Sound sound,
                    double& phase);

// How long the speaker stays quiet before its sound device is let go.
inline constexpr std::chrono::milliseconds kQuietBeforeClosing{3000};

// Whether the sound device is worth holding. An open device is fed from a
// thread of its own, a buffer every few milliseconds, even while it plays
// silence, and most of a game is silent: so the device is opened for a tone
// that is heard and let go once the speaker has been quiet (no tone, or
// muted) for kQuietBeforeClosing, as a browser does with a page's idle
// sound.
class SpeakerDeviceUse {
  public:
    using Clock = std::chrono::steady_clock;

    // From `now` on, the game asks for this tone (0: none) and the sound is
    // on or muted.
    void set(int toneHz, Sound sound, Clock::time_point now);
    // A tone is to be heard: the device must be open.
    bool heard() const { return heard_; }
    // Quiet for so long that an open device may be let go.
    bool quietLongEnough(Clock::time_point now) const;

  private:
    bool heard_ = false;
    bool everHeard_ = false;
    Clock::time_point quietSince_{};
};

}  // namespace platform
