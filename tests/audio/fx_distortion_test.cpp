// SPDX-License-Identifier: GPL-3.0-or-later
// Distortion: harmonics grow with the edge; the post-EQ band picks which harmonics stand out; the
// pre-lowpass and the gain do what their names say.
#include <cmath>

#include "audio/fx_support.h"

namespace nebrik::test::fx {
namespace {

using audio::DistortionParams;

DistortionParams settings(float edge, float centreHz = 2400.0f, float bandwidthHz = 2400.0f) {
    DistortionParams p;
    p.fGain = 0.0f;
    p.fEdge = edge;
    p.fPostEQCenterFrequency = centreHz;
    p.fPostEQBandwidth = bandwidthHz;
    return p;
}

// The steady second half of the left channel's response to a sine.
Samples respond(const DistortionParams& p, double hz, double amplitude) {
    auto distortion = makeEffect(EffectType::Distortion, p);
    Samples io = stereoSine(framesFor(1.0), hz, amplitude);
    render(*distortion, io);
    const Samples left = channel(io, 0);
    return slice(left, left.size() / 2, left.size());
}

double harmonicDistortion(const Samples& s, double hz) {
    double harmonics = 0.0;
    for (int k = 2; k * hz < 20000.0; ++k) harmonics += std::pow(toneAmplitude(s, k * hz), 2);
    return std::sqrt(harmonics) / toneAmplitude(s, hz);
}

TEST(Distortion, HarmonicsGrowWithTheEdge) {
    double previous = -1.0;
    for (float edge : {0.0f, 10.0f, 30.0f, 60.0f, 100.0f}) {
        const double thd = harmonicDistortion(respond(settings(edge), 440.0, 0.5), 440.0);
        RecordProperty("thd_edge_" + std::to_string(int(edge)), std::to_string(thd));
        if (edge == 0.0f) {
            EXPECT_LT(thd, 1e-3) << "no edge, no distortion";
        } else {
            EXPECT_GT(thd, 1.3 * previous) << "edge " << edge;
        }
        previous = thd;
    }
    EXPECT_GT(previous, 0.5);  // full edge is heavy distortion
}

class DistortionBand : public ::testing::TestWithParam<float> {};

TEST_P(DistortionBand, StrongestHarmonicSitsAtThePostEqCentre) {
    const float centreHz = GetParam();
    constexpr double kToneHz = 200.0;  // odd harmonics of a symmetric clip: 200, 600, 1000, ...
    const Samples out = respond(settings(100.0f, centreHz, 300.0f), kToneHz, 0.8);
    double strongestHz = 0.0, strongest = 0.0;
    for (int k = 1; k * kToneHz < 8000.0; ++k) {
        const double a = toneAmplitude(out, k * kToneHz);
        if (a > strongest) strongest = a, strongestHz = k * kToneHz;
    }
    EXPECT_EQ(strongestHz, centreHz);
}

INSTANTIATE_TEST_SUITE_P(Centres, DistortionBand,
                         ::testing::Values(600.0f, 1000.0f, 3000.0f, 5000.0f), CaseNamer());

// Energy folded back below Nyquist (harmonics above it, mirrored) relative to the harmonics that
// belong there, for a high tone and a hard edge.
double aliasToHarmonicDb(double toneHz, float edge) {
    DistortionParams p = settings(edge, 2400.0f, 8000.0f);
    const Samples out = respond(p, toneHz, 0.7);
    double harmonic = 0.0, folded = 0.0;
    for (int k = 1; k < 200; ++k) {
        const double hz = k * toneHz;
        double heardHz = std::fmod(hz, kRate);
        if (heardHz > kRate / 2) heardHz = kRate - heardHz;
        if (heardHz < 20.0 || heardHz > 21000.0) continue;
        const double a = toneAmplitude(out, heardHz);
        (hz < kRate / 2 ? harmonic : folded) += a * a;
    }
    return 10.0 * std::log10(folded / harmonic);
}

TEST(Distortion, KeepsAliasingWellBelowTheHarmonics) {
    // A plain memoryless curve folds back about -17 dB (edge 100) and -33 dB (edge 70) here.
    EXPECT_LT(aliasToHarmonicDb(3700.0, 100.0f), -30.0);
    EXPECT_LT(aliasToHarmonicDb(3700.0, 70.0f), -43.0);
    EXPECT_LT(aliasToHarmonicDb(1234.5, 100.0f), -36.0);
}

TEST(Distortion, PreLowpassCutsHighInputBeforeTheShaper) {
    auto level = [](float cutoffHz, double toneHz) {
        DistortionParams p = settings(0.0f, 1000.0f, 8000.0f);
        p.fPreLowpassCutoff = cutoffHz;
        return rms(respond(p, toneHz, 0.3));
    };
    EXPECT_LT(toDb(level(1000.0f, 4000.0) / level(8000.0f, 4000.0)), -20.0);
    EXPECT_NEAR(toDb(level(1000.0f, 200.0) / level(8000.0f, 200.0)), 0.0, 0.5);
}

TEST(Distortion, GainScalesTheOutput) {
    DistortionParams loud = settings(50.0f);
    DistortionParams quiet = loud;
    quiet.fGain = -18.0f;
    EXPECT_NEAR(toDb(rms(respond(quiet, 440.0, 0.5)) / rms(respond(loud, 440.0, 0.5))), -18.0,
                0.01);
}

}  // namespace
}  // namespace nebrik::test::fx
