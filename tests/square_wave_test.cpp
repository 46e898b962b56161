// The speaker's samples: the tone's square wave, or silence when muted,
// when there is no tone, or when the pitch cannot be played; and when its
// sound device is worth holding.

#include "platform/window/square_wave.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "tests/support/test_cases.h"

namespace {

using platform::Sound;
using Samples = std::vector<std::int16_t>;

// The expected levels come from the platform's own amplitude, so the table checks the shape of the
// wave and goes on holding if the loudness is changed.
constexpr std::int16_t kHigh = platform::kToneAmplitude;
constexpr std::int16_t kLow = -platform::kToneAmplitude;

// The phase is a fraction of one cycle: high from 0 up to 0.5, low from 0.5 up to 1. Each sample
// adds toneHz / sampleRateHz, and whole cycles are dropped. At 100 Hz and 400 samples a second the
// step is 0.25, so six samples make 1.5 cycles and leave the phase at 0.5.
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
    // Filled with a non-zero value, so a silent case passes only if zeros are really written. The
    // length of the expected list decides how many samples are asked for.
    Samples samples(c.expected.size(), 0x5A5A);
    // A copy, because the call moves the phase on in place and the case is const. Handing the
    // phase back is what lets one buffer continue where the last one stopped.
    double phase = c.phaseBefore;
    platform::fillSquareWave(samples.data(), static_cast<int>(samples.size()), c.toneHz,
                             c.sampleRateHz, c.sound, phase);
    EXPECT_EQ(samples, c.expected);
    EXPECT_DOUBLE_EQ(phase, c.phaseAfter);
}

// The pitch has to be below half the sample rate: 200 at 400 is silent, while 199 plays with a
// step of 0.4975, so its samples at 0 and 0.4975 are both high and the phase ends at 0.995. The
// silent cases end at phase 0 wherever they began, so a later tone starts with its high half.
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

namespace {

using Clock = platform::SpeakerDeviceUse::Clock;
using std::chrono::milliseconds;

// What the game asks of the speaker at a moment, in ms from the start.
struct Ask {
    // Asks are replayed in list order, so each list has to run forward in time.
    int atMs;
    int toneHz;
    Sound sound;
};

struct DeviceCase {
    const char* name;
    std::vector<Ask> asks;
    bool heard;  // after the last ask
    int askedAtMs;
    bool quietLongEnough;  // at askedAtMs
};

class SpeakerDevice : public testing::TestWithParam<DeviceCase> {};

// The times are all handed in by the test, so nothing waits and the result does not depend on the
// real clock.
TEST_P(SpeakerDevice, IsHeldWhileATonePlaysAndLetGoAfterAQuietWhile) {
    const DeviceCase& c = GetParam();
    // An hour after the clock's epoch, so a default time point lies well before the first ask
    // instead of coinciding with it.
    const Clock::time_point start{std::chrono::hours(1)};
    platform::SpeakerDeviceUse use;
    for (const Ask& ask : c.asks) use.set(ask.toneHz, ask.sound, start + milliseconds(ask.atMs));
    EXPECT_EQ(use.heard(), c.heard);
    EXPECT_EQ(use.quietLongEnough(start + milliseconds(c.askedAtMs)), c.quietLongEnough);
}

// count() gives the number in the constant's own unit, so the sums below are right only while that
// constant is held in milliseconds.
constexpr int kQuietMs = static_cast<int>(platform::kQuietBeforeClosing.count());

// The limit is inclusive: with the tone stopped at 100, the answer is still false at 100 +
// kQuietMs - 1 and true at 100 + kQuietMs. A sounding tone gives false even after ten times that
// span. Muting counts as stopping, but a tone muted from the outset starts no wait, so the answer
// is true at once.
INSTANTIATE_TEST_SUITE_P(
    Table, SpeakerDevice,
    testing::Values(DeviceCase{"NothingAskedYet", {}, false, 0, true},
                    DeviceCase{"ATonePlays", {{0, 440, Sound::On}}, true, 10 * kQuietMs, false},
                    DeviceCase{"ANewPitchGoesOnPlaying",
                               {{0, 440, Sound::On}, {100, 880, Sound::On}},
                               true,
                               10 * kQuietMs,
                               false},
                    DeviceCase{"JustShortOfTheQuietWhile",
                               {{0, 440, Sound::On}, {100, 0, Sound::On}},
                               false,
                               100 + kQuietMs - 1,
                               false},
                    DeviceCase{"AfterTheQuietWhile",
                               {{0, 440, Sound::On}, {100, 0, Sound::On}},
                               false,
                               100 + kQuietMs,
                               true},
                    // The quiet counts from when the tone stopped, not from the last ask.
                    DeviceCase{"SilenceAskedAgain",
                               {{0, 440, Sound::On}, {100, 0, Sound::On}, {2000, 0, Sound::On}},
                               false,
                               100 + kQuietMs,
                               true},
                    DeviceCase{"ATuneAfterAPause",
                               {{0, 440, Sound::On}, {100, 0, Sound::On}, {1000, 880, Sound::On}},
                               true,
                               1000 + kQuietMs,
                               false},
                    DeviceCase{"AMutedToneIsQuiet", {{0, 440, Sound::Muted}}, false, 0, true},
                    DeviceCase{"MutedInTheMiddleOfATone",
                               {{0, 440, Sound::On}, {500, 440, Sound::Muted}},
                               false,
                               500 + kQuietMs - 1,
                               false},
                    DeviceCase{"MutedForTheQuietWhile",
                               {{0, 440, Sound::On}, {500, 440, Sound::Muted}},
                               false,
                               500 + kQuietMs,
                               true},
                    DeviceCase{"SoundOnAgainInTheMiddleOfATone",
                               {{0, 440, Sound::Muted}, {500, 440, Sound::On}},
                               true,
                               500 + kQuietMs,
                               false}),
    CaseName{});

}  // namespace
