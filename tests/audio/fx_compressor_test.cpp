// SPDX-License-Identifier: GPL-3.0-or-later
// Compressor: levels above the threshold follow the ratio; attack and release set how fast the
// gain moves; the predelay lets the gain fall before a transient is heard.
#include <cmath>

#include "audio/fx_support.h"

namespace nebrik::test::fx {
namespace {

using audio::CompressorParams;

// Measures the compressor from outside, by comparing the level that goes in with the level that
// comes out. Steady sines test the static curve of threshold, ratio and gain, while constant
// inputs with a single step expose the gain itself over time. In those step tests gainTrajectoryDb
// turns the output into a gain curve and timeTo63Percent reads one time constant off it. The
// predelay test looks at single frames around the step, where the order of audio and gain matters.
CompressorParams settings(float thresholdDb, float ratio, float gainDb = 0.0f) {
    CompressorParams p;
    p.fThreshold = thresholdDb;
    p.fRatio = ratio;
    p.fGain = gainDb;
    return p;
}

// Levels are in dB relative to a peak amplitude of 1.0, so an inputDb of -6 is a sine with a peak
// of about 0.5.
struct LevelCase {
    float thresholdDb;
    float ratio;
    float gainDb;
    double inputDb;
    double toneHz;
};

// All five fields go into the name, since gtest needs a distinct name for each case of a suite.
std::string caseName(const LevelCase& c) {
    return "threshold" + number(c.thresholdDb) + "_ratio" + number(c.ratio) + "_gain" +
           number(c.gainDb) + "_input" + number(c.inputDb) + "dB_" + number(c.toneHz) + "Hz";
}
void PrintTo(const LevelCase& c, std::ostream* out) { *out << caseName(c); }

class CompressorLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(CompressorLevels, SteadyLevelAboveThresholdFollowsTheRatio) {
    const LevelCase c = GetParam();
    CompressorParams p = settings(c.thresholdDb, c.ratio, c.gainDb);
    p.fRelease = 50.0f;  // the shortest release: the hardest case for holding a steady level
    auto compressor = makeEffect(EffectType::Compressor, p);
    Samples io = stereoSine(framesFor(1.5), c.toneHz, std::pow(10.0, c.inputDb / 20.0));
    render(*compressor, io);
    // The clamp covers input below the threshold, where only the gain applies: -26 dB against a
    // threshold of -20 stays at -26.
    const double above = std::max(0.0, c.inputDb - c.thresholdDb);
    // Only the excess is divided by the ratio. With threshold -20, ratio 3, gain 6 and input -5
    // the excess is 15, so the result is -5 - 15 + 5 + 6 = -9 dB.
    const double expectedDb = c.inputDb - above + above / c.ratio + c.gainDb;
    for (int ch = 0; ch < 2; ++ch) {
        const Samples out = channel(io, ch);
        // Only the last 0.3 s of the 1.5 s count, when the gain has had time to settle after the
        // onset.
        const double steadyPeakDb = toDb(peak(slice(out, out.size() - framesFor(0.3), out.size())));
        EXPECT_NEAR(steadyPeakDb, expectedDb, 0.3) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompressorLevels,
    ::testing::Values(LevelCase{-20, 3, 0, 0.0, 1000}, LevelCase{-30, 10, 0, -6.0, 1000},
                      LevelCase{-10, 2, 0, -4.0, 440}, LevelCase{-40, 100, 0, 0.0, 1000},
                      LevelCase{-20, 1, 0, -3.0, 1000}, LevelCase{-20, 4, 0, -26.0, 1000},
                      LevelCase{-20, 3, 6, -5.0, 1000}, LevelCase{-60, 20, 40, -10.0, 2000},
                      LevelCase{-24, 4, 0, -6.0, 100}),
    CaseNamer());

// Gain in dB that the compressor applies, frame by frame, to a DC input (predelay 0).
std::vector<double> gainTrajectoryDb(const CompressorParams& p, const Samples& dc) {
    auto compressor = makeEffect(EffectType::Compressor, p);
    Samples io = interleave(dc, dc);
    render(*compressor, io);
    std::vector<double> gain(dc.size());
    // Output and input are paired frame by frame, so the input must never be zero, and any
    // predelay would divide by the wrong frame near a step.
    for (std::size_t i = 0; i < dc.size(); ++i) gain[i] = toDb(io[2 * i] / dc[i]);
    return gain;
}

// Seconds from `from` until the gain has covered 63 % of its way from gain[from] to gain.back().
double timeTo63Percent(const std::vector<double>& gain, std::size_t from) {
    // The start is the frame before the step, so `from` must be at least 1. The end is taken as
    // settled, so the caller has to render long enough.
    const double start = gain[from - 1], end = gain.back();
    for (std::size_t i = from; i < gain.size(); ++i) {
        // 0.632 is 1 - 1/e, the share an exponential covers in one time constant; on a way of 18
        // dB that is about 11.4 dB.
        if (std::fabs(gain[i] - start) >= 0.632 * std::fabs(end - start)) return (i - from) / kRate;
    }
    // With finite gains the last frame always meets the condition, so this is reached only if no
    // frame lies at or after `from`.
    return -1.0;
}

Samples stepped(double firstLevel, double secondLevel, std::size_t stepAt, std::size_t frames) {
    Samples s(frames, static_cast<float>(firstLevel));
    // stepAt must not exceed the number of frames, or the fill would start past the end.
    std::fill(s.begin() + static_cast<std::ptrdiff_t>(stepAt), s.end(),
              static_cast<float>(secondLevel));
    return s;
}

class CompressorAttack : public ::testing::TestWithParam<float> {};

TEST_P(CompressorAttack, GainFallsWithTheAttackTime) {
    const float attackMs = GetParam();
    CompressorParams p = settings(-20.0f, 10.0f);
    p.fAttack = attackMs;
    p.fPredelay = 0.0f;
    const std::size_t step = framesFor(0.2);
    // attackMs / 100 seconds is ten attack times, which leaves the last gain within a tiny
    // fraction of its final value.
    const auto gain =
        gainTrajectoryDb(p, stepped(0.01, 1.0, step, step + framesFor(attackMs / 100.0)));
    EXPECT_NEAR(gain.back(), -18.0, 0.05);  // 20 dB over, ratio 10
    const double t63 = timeTo63Percent(gain, step);
    // One frame is added to the 10 % because the measured time falls on whole frames, which
    // matters at 0.5 ms.
    EXPECT_NEAR(t63 * 1000.0, attackMs, 0.1 * attackMs + 1000.0 / kRate);
}

INSTANTIATE_TEST_SUITE_P(Times, CompressorAttack,
                         ::testing::Values(0.5f, 5.0f, 20.0f, 100.0f, 500.0f), CaseNamer());

class CompressorRelease : public ::testing::TestWithParam<float> {};

TEST_P(CompressorRelease, GainRecoversWithTheReleaseTime) {
    const float releaseMs = GetParam();
    CompressorParams p = settings(-20.0f, 10.0f);
    // A very short attack brings the gain fully down in the 0.2 s before the step, so the release
    // starts from the known -18 dB.
    p.fAttack = 0.1f;
    p.fRelease = releaseMs;
    p.fPredelay = 0.0f;
    const std::size_t step = framesFor(0.2);
    const auto gain =
        gainTrajectoryDb(p, stepped(1.0, 0.01, step, step + framesFor(releaseMs / 100.0)));
    EXPECT_NEAR(gain[step - 1], -18.0, 0.05);
    EXPECT_NEAR(gain.back(), 0.0, 0.05);
    const double t63 = timeTo63Percent(gain, step);
    EXPECT_NEAR(t63 * 1000.0, releaseMs, 0.1 * releaseMs);
}

INSTANTIATE_TEST_SUITE_P(Times, CompressorRelease,
                         ::testing::Values(50.0f, 200.0f, 1000.0f, 3000.0f), CaseNamer());

TEST(Compressor, PredelayHoldsTheAudioBackSoTheGainIsDownBeforeTheTransient) {
    CompressorParams p = settings(-20.0f, 10.0f);
    p.fAttack = 1.0f;
    const std::size_t step = framesFor(0.1);
    // The lead-in is true silence, which makes the arrival of the first delayed frame
    // unmistakable; a gain curve could not be computed from it.
    const Samples input = stepped(0.0, 1.0, step, step + framesFor(0.05));
    for (float predelayMs : {0.0f, 4.0f}) {
        SCOPED_TRACE(predelayMs);
        p.fPredelay = predelayMs;
        auto compressor = makeEffect(EffectType::Compressor, p);
        Samples io = interleave(input, input);
        render(*compressor, io);
        const Samples out = channel(io, 0);
        // 4 ms at 44100 frames per second is 176.4, rounded to 176 frames.
        const auto delay = static_cast<std::size_t>(std::lround(predelayMs * kRate / 1000.0));
        EXPECT_EQ(out[step + delay - 1], 0.0f);  // the audio is held back by the predelay
        const double firstLoudDb = toDb(out[step + delay]);
        if (predelayMs == 0.0f) {
            EXPECT_GT(firstLoudDb,
                      -1.0);  // no look-ahead: the transient passes before the gain moves
        } else {
            EXPECT_LT(firstLoudDb, -14.0);  // 4 attack times ahead: 98 % of the 18 dB reduction
        }
    }
}

}  // namespace
}  // namespace nebrik::test::fx
