// The speaker's samples: the tone's square wave, or silence when muted,
// when there is no tone, or when the pitch cannot be played.

#include "platform/square_wave.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "testing/test_cases.h"

namespace {

using platform::Sound;
using Samples = std::vector<std::int16_t>;

constexpr std::int16_t kHigh = platform::kToneAmplitude;
constexpr std::int16_t kLow = -platform::kToneAmplitude;

struct WaveCase {
    const char* name;
    int toneHz;
    int sampleRateHz;
    Sound sound;
    double phaseBefore;
    Samples expected;
    double phaseAfter;
};

class SquareWave : public testing::TestWithParam<WaveCase> {};

TEST_P(SquareWave, GivesTheSamples) {
    const WaveCase& c = GetParam();
    Samples samples(c.expected.size(), 0x5A5A);
    double phase = c.phaseBefore;
    platform::fillSquareWave(samples.data(), static_cast<int>(samples.size()), c.toneHz,
                             c.sampleRateHz, c.sound, phase);
    EXPECT_EQ(samples, c.expected);
    EXPECT_DOUBLE_EQ(phase, c.phaseAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SquareWave,
    testing::Values(
        // A quarter of the sample rate: two samples high, two low.
        WaveCase{
            "QuarterRate", 100, 400, Sound::On, 0.0, {kHigh, kHigh, kLow, kLow, kHigh, kHigh}, 0.5},
        WaveCase{"CarriesOnFromThePhase", 100, 400, Sound::On, 0.5, {kLow, kLow, kHigh}, 0.25},
        WaveCase{"MutedIsSilence", 100, 400, Sound::Muted, 0.25, {0, 0, 0, 0}, 0.0},
        WaveCase{"NoToneIsSilence", 0, 400, Sound::On, 0.75, {0, 0, 0}, 0.0},
        WaveCase{"NegativeToneIsSilence", -100, 400, Sound::On, 0.0, {0, 0}, 0.0},
        WaveCase{"HalfTheRateIsSilence", 200, 400, Sound::On, 0.0, {0, 0}, 0.0},
        WaveCase{"JustBelowHalfTheRatePlays", 199, 400, Sound::On, 0.0, {kHigh, kHigh}, 0.995}),
    CaseName{});

}  // namespace
