/*
 * Makes samples by stepping a phase through the wave's period, and separately times the speaker's
 * quiet from moments its callers pass in.
 */
#include "platform/window/square_wave.h"

#include <algorithm>

namespace platform {

void fillSquareWave(std::int16_t* samples, int count, int toneHz, int sampleRateHz, Sound sound,
                    double& phase) {
    // Above half the sample rate a square wave would only alias into some
    // other, wrong pitch.
    if (sound == Sound::Muted || toneHz <= 0 || sampleRateHz <= 0 || toneHz >= sampleRateHz / 2) {
        std::fill(samples, samples + std::max(0, count), std::int16_t{0});
        phase = 0.0;
        return;
    }
    const double step = static_cast<double>(toneHz) / sampleRateHz;
    for (int i = 0; i < count; ++i) {
        samples[i] = phase < 0.5 ? kToneAmplitude : static_cast<std::int16_t>(-kToneAmplitude);
        phase += step;
        // The step is under one half, so one subtraction suffices; keeping the remainder, not
        // zeroing, holds the pitch.
        if (phase >= 1.0) phase -= 1.0;
    }
}

void SpeakerDeviceUse::set(int toneHz, Sound sound, Clock::time_point now) {
    const bool heard = toneHz > 0 && sound == Sound::On;
    // Only the turn from heard to quiet starts the clock, so repeated silent calls do not extend
    // the wait.
    if (heard_ && !heard) quietSince_ = now;
    heard_ = heard;
    everHeard_ = everHeard_ || heard;
}

bool SpeakerDeviceUse::quietLongEnough(Clock::time_point now) const {
    if (heard_) return false;
    // Until a tone has been heard, quietSince_ marks no real moment.
    return !everHeard_ || now - quietSince_ >= kQuietBeforeClosing;
}

}  // namespace platform
