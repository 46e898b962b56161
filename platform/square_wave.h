#pragma once
// The speaker's sound, kept apart from SDL: a square wave at the tone's
// pitch, or silence.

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

}  // namespace platform
