// SPDX-License-Identifier: GPL-3.0-or-later
// Reverb: the tail falls by 60 dB in the set reverb time; high frequencies die sooner when the
// high-frequency ratio is small; the gains do what their names say.
#include "audio/fx_support.h"

namespace nebrik::test::fx {
namespace {

using audio::ReverbParams;

// The reverberant part of the response to a unit impulse in both channels (dry removed).
Samples reverbTail(const ReverbParams& p, double seconds, int ch = 0) {
    auto reverb = makeEffect(EffectType::Reverb, p);
    Samples io = stereoImpulse(framesFor(seconds));
    render(*reverb, io);
    Samples tail = channel(io, ch);
    // A unit impulse puts the dry path into the first sample alone, at the linear input gain: 1.0
    // at 0 dB, about 0.251 at -12 dB. Only fInGain enters, since the dry sound is not scaled by
    // the reverb mix.
    if (!tail.empty()) tail.front() -= static_cast<float>(std::pow(10.0, p.fInGain / 20.0));  // dry
    return tail;
}

ReverbParams withTime(float ms, float hfRatio) {
    ReverbParams p;
    p.fReverbTime = ms;
    p.fHighFreqRTRatio = hfRatio;
    return p;
}

class ReverbTime : public ::testing::TestWithParam<float> {};

TEST_P(ReverbTime, TailFallsSixtyDecibelsInTheReverbTime) {
    const float ms = GetParam();
    for (int ch = 0; ch < 2; ++ch) {
        // At 1000 ms this renders 2.8 s. The fit reads only the stretch from -5 to -35 dB, so the
        // cut-off end of the response hardly bends the decay curve there.
        const Samples tail = reverbTail(withTime(ms, 0.999f), 2.5 * ms / 1000.0 + 0.3, ch);
        const double measured = decayTimeSeconds(tail) * 1000.0;
        RecordProperty(ch == 0 ? "left_rt_ms" : "right_rt_ms", std::to_string(measured));
        // 1000 ms accepts 750 to 1250. A failed fit returns -1 s, which lands at -1000 and fails
        // too.
        EXPECT_NEAR(measured, ms, 0.25 * ms) << (ch == 0 ? "left" : "right");
    }
}

INSTANTIATE_TEST_SUITE_P(Times, ReverbTime, ::testing::Values(300.0f, 1000.0f, 2500.0f),
                         CaseNamer());

TEST(Reverb, SmallHighFrequencyRatioShortensTheHighBandDecay) {
    auto bandRatio = [](float hfRatio) {
        const Samples tail = reverbTail(withTime(1500.0f, hfRatio), 4.0);
        // A 20 dB span fits from -5 to -25 dB, before the weaker band gets close to the end of its
        // tail.
        const double low = decayTimeSeconds(bandPassed(tail, 150.0, 600.0), 20.0);
        const double high = decayTimeSeconds(bandPassed(tail, 5000.0, 10000.0), 20.0);
        // These two checks are needed because two failed fits would give -1 / -1 = 1 and pass as a
        // flat decay.
        EXPECT_GT(low, 0.0);
        EXPECT_GT(high, 0.0);
        return high / low;
    };
    const double flat = bandRatio(0.999f);
    const double half = bandRatio(0.5f);
    const double dark = bandRatio(0.1f);
    EXPECT_NEAR(flat, 1.0, 0.2);
    EXPECT_LT(half, 0.85);
    EXPECT_GT(half, 0.4);
    EXPECT_LT(dark, 0.35);
    EXPECT_LT(dark, half);
}

TEST(Reverb, LongerTimeMeansMoreReverberantEnergy) {
    // Both tails are cut to the same 3 s, so their RMS values compare directly; twice the RMS is
    // four times the energy.
    const double shortEnergy = rms(reverbTail(withTime(300.0f, 0.999f), 3.0));
    const double longEnergy = rms(reverbTail(withTime(2500.0f, 0.999f), 3.0));
    EXPECT_GT(longEnergy, 2.0 * shortEnergy);
}

TEST(Reverb, MixSetsTheReverbLevelAndInputGainScalesEverything) {
    ReverbParams p = withTime(800.0f, 0.5f);
    const double full = rms(reverbTail(p, 1.5));
    p.fReverbMix = -20.0f;
    const double quiet = rms(reverbTail(p, 1.5));
    // A ratio of 0.1 reads -20 dB. This counts on withTime leaving the mix at a default of 0 dB.
    EXPECT_NEAR(toDb(quiet / full), -20.0, 0.1);

    p.fReverbMix = -96.0f;
    // The limit is -80 dB against the full level, leaving room above the -96 dB asked for.
    EXPECT_LT(rms(reverbTail(p, 1.5)), 1e-4 * full);

    // Input gain scales dry and reverb together.
    ReverbParams loud = withTime(800.0f, 0.5f);
    ReverbParams soft = loud;
    soft.fInGain = -12.0f;
    const Samples in = stereoSine(framesFor(1.0), 440.0, 0.3);
    Samples a = in, b = in;
    render(*makeEffect(EffectType::Reverb, loud), a);
    render(*makeEffect(EffectType::Reverb, soft), b);
    EXPECT_NEAR(toDb(rms(b) / rms(a)), -12.0, 0.05);
}

TEST(Reverb, LeftAndRightTailsAreDecorrelated) {
    const ReverbParams p = withTime(1000.0f, 0.5f);
    const Samples left = reverbTail(p, 1.0, 0), right = reverbTail(p, 1.0, 1);
    double lr = 0, ll = 0, rr = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        lr += double(left[i]) * right[i];
        ll += double(left[i]) * left[i];
        rr += double(right[i]) * right[i];
    }
    // Normalised correlation: 1 for identical tails, near 0 for unrelated ones. The absolute value
    // also rejects a right channel that is an inverted copy of the left.
    EXPECT_LT(std::fabs(lr) / std::sqrt(ll * rr), 0.3);
}

}  // namespace
}  // namespace nebrik::test::fx
