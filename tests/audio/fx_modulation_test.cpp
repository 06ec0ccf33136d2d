// SPDX-License-Identifier: GPL-3.0-or-later
// Chorus and flanger: the delay of the wet signal swings around fDelay by fDepth percent, at
// fFrequency, with the set waveform and phase between left and right. Measured by sending a
// train of single-sample impulses and locating each one's echo (its centroid) in the output.
#include <cmath>
#include <numbers>

#include "audio/fx_support.h"

namespace nebrik::test::fx {
namespace {

// Recovers the hidden delay curve of the chorus and the flanger from their output and compares it
// with the settings. trackDelay sends impulses and turns each echo into one point of delay against
// time; fitSine then reduces the points to centre, swing and phase for the sweep test. Tracking
// depends on the default values here, full wet and no feedback, because dry sound or further
// repeats would shift the measured position. Feedback is therefore tested apart, with the delay
// held still, by summing each repeat.
struct Modulation {
    float delayMs;
    float depthPercent;
    float frequencyHz;
    int waveform;
    int phase;
    float feedbackPercent = 0.0f;
    float wetPercent = 100.0f;
};

std::unique_ptr<EffectProcessor> makeModulated(EffectType type, const Modulation& m) {
    // The records are filled by position, and their order differs from Modulation's: mix, depth,
    // feedback, frequency, waveform, delay, phase.
    if (type == EffectType::Chorus) {
        audio::ChorusParams p{m.wetPercent,  m.depthPercent, m.feedbackPercent,
                              m.frequencyHz, m.waveform,     m.delayMs,
                              m.phase};
        return makeEffect(type, p);
    }
    audio::FlangerParams p{m.wetPercent,  m.depthPercent, m.feedbackPercent,
                           m.frequencyHz, m.waveform,     m.delayMs,
                           m.phase};
    return makeEffect(type, p);
}

// Two parallel lists: entry i of each belongs to the same impulse.
struct DelayTrack {
    std::vector<double> timeSeconds;
    std::vector<double> delayMs;
};

// Delay seen by impulses sent every `spacing` frames, per channel.
std::array<DelayTrack, 2> trackDelay(EffectType type, const Modulation& m, double seconds) {
    // The gap must be longer than the longest delay, or an echo would land in the next impulse's
    // window. 2048 frames are 46 ms against the chorus's 40 ms at full depth; 512 are 11.6 ms,
    // enough for the flanger's few milliseconds.
    const std::size_t spacing = type == EffectType::Chorus ? 2048 : 512;
    auto effect = makeModulated(type, m);
    Samples io(2 * framesFor(seconds), 0.0f);
    for (std::size_t i = 0; i < io.size() / 2; i += spacing) io[2 * i] = io[2 * i + 1] = 1.0f;
    render(*effect, io);
    std::array<DelayTrack, 2> tracks;
    for (int ch = 0; ch < 2; ++ch) {
        const Samples out = channel(io, ch);
        // A last window that is not complete is dropped, since its echo could be cut off.
        for (std::size_t sent = 0; sent + spacing <= out.size(); sent += spacing) {
            double mass = 0.0, moment = 0.0;
            for (std::size_t i = sent; i < sent + spacing; ++i) {
                mass += out[i];
                moment += out[i] * double(i);
            }
            // The average position weighted by amplitude gives a delay finer than one frame: an
            // echo split 0.7 and 0.3 over frames 132 and 133 lies at 132.3. The window must
            // contain an echo, or mass would be zero.
            const double centroid = moment / mass;
            // The point is dated by when the echo is heard, not sent, because a moving read
            // position applies the delay of the output moment.
            tracks[ch].timeSeconds.push_back(centroid / kRate);
            tracks[ch].delayMs.push_back((centroid - sent) * 1000.0 / kRate);
        }
    }
    return tracks;
}

// Least-squares fit of d(t) = centre + a sin(2 pi f t) + b cos(2 pi f t).
struct SineFit {
    // amplitude and phaseRadians describe the sine as amplitude * sin(w + phase); residualRms is
    // what the fit leaves over, in milliseconds like the centre.
    double centre, amplitude, phaseRadians, residualRms;
};
SineFit fitSine(const DelayTrack& track, double hz) {
    // The first three columns collect the products of the basis functions, the fourth their
    // products with the measured delay.
    double m[3][4] = {};
    for (std::size_t i = 0; i < track.delayMs.size(); ++i) {
        const double w = 2.0 * std::numbers::pi * hz * track.timeSeconds[i];
        const double basis[3] = {1.0, std::sin(w), std::cos(w)};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[r][c] += basis[r] * basis[c];
            m[r][3] += basis[r] * track.delayMs[i];
        }
    }
    // Rows are not swapped, so each pivot must be nonzero. At 0 Hz the sine column would vanish,
    // which is why the zero-rate test below compares delays directly.
    for (int p = 0; p < 3; ++p) {  // Gauss-Jordan on the 3x3 normal equations
        for (int r = 0; r < 3; ++r) {
            if (r == p) continue;
            // Taken before the inner loop, which overwrites m[r][p] with zero.
            const double k = m[r][p] / m[p][p];
            for (int c = 0; c < 4; ++c) m[r][c] -= k * m[p][c];
        }
    }
    // Only the diagonal is left now, so each unknown is a single division.
    const double centre = m[0][3] / m[0][0], a = m[1][3] / m[1][1], b = m[2][3] / m[2][2];
    double residual = 0.0;
    for (std::size_t i = 0; i < track.delayMs.size(); ++i) {
        const double w = 2.0 * std::numbers::pi * hz * track.timeSeconds[i];
        const double e = track.delayMs[i] - (centre + a * std::sin(w) + b * std::cos(w));
        residual += e * e;
    }
    return {centre, std::hypot(a, b), std::atan2(b, a), std::sqrt(residual / track.delayMs.size())};
}

double wrapDegrees(double radians) {
    // remainder gives -180 to 180, so 270 degrees becomes -90; the next line folds -180 onto 180
    // to give opposite phase one value.
    double deg = std::remainder(radians * 180.0 / std::numbers::pi, 360.0);
    return deg == -180.0 ? 180.0 : deg;
}

struct SweepCase {
    EffectType type;
    Modulation m;
};

std::string caseName(const SweepCase& c) {
    return "delay" + number(c.m.delayMs) + "ms_depth" + number(c.m.depthPercent) + "_" +
           number(c.m.frequencyHz) + (c.m.waveform == 0 ? "Hz_triangle" : "Hz_sine") + "_phase" +
           number(c.m.phase);
}
void PrintTo(const SweepCase& c, std::ostream* out) { *out << caseName(c); }

class ModulatedDelaySweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(ModulatedDelaySweep, DelaySwingsAroundTheCentreAtTheRateDepthAndPhase) {
    const SweepCase c = GetParam();
    // At least three full cycles and at least 2 s: 0.25 Hz needs 12 s, while 10 Hz gets the 2 s.
    const double seconds = std::max(2.0, 3.0 / c.m.frequencyHz);
    const auto tracks = trackDelay(c.type, c.m, seconds);
    // The depth is a share of the centre delay: 10 % of 16 ms swings by 1.6 ms, between 14.4 and
    // 17.6.
    const double swingMs = c.m.depthPercent / 100.0 * c.m.delayMs;
    SineFit fits[2];
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch == 0 ? "left" : "right");
        const SineFit fit = fits[ch] = fitSine(tracks[ch], c.m.frequencyHz);
        EXPECT_NEAR(fit.centre, c.m.delayMs, 0.01 * c.m.delayMs + 0.01);
        if (c.m.waveform == 1) {
            EXPECT_NEAR(fit.amplitude, swingMs, 0.02 * swingMs + 0.005);
            EXPECT_LT(fit.residualRms, 0.02 * swingMs + 0.005);  // a sine at exactly this rate
        } else {
            // The fundamental of a triangle is 8/pi^2 of its peak; the rest is its overtones.
            EXPECT_NEAR(fit.amplitude, 8.0 / (std::numbers::pi * std::numbers::pi) * swingMs,
                        0.03 * swingMs);
            // For a peak of 1 a triangle's mean square is 1/3 and its fundamental's is 32/pi^4,
            // which leaves overtones of about 6.9 % of the swing.
            EXPECT_NEAR(fit.residualRms,
                        std::sqrt(1.0 / 3.0 - 32.0 / std::pow(std::numbers::pi, 4)) * swingMs,
                        0.01 * swingMs);
        }
        const auto [lo, hi] =
            std::minmax_element(tracks[ch].delayMs.begin(), tracks[ch].delayMs.end());
        // The impulses sample the curve only at intervals and can miss its extremes, hence the
        // tolerance.
        EXPECT_NEAR(*hi - *lo, 2.0 * swingMs, 0.05 * swingMs + 0.03);
    }
    // The settings 0 to 4 stand for -180 to 180 degrees in steps of 90, with 2 as in phase; at 3
    // the right side leads by 90.
    const double expectedPhase = (c.m.phase - 2) * 90.0;
    // The error itself is wrapped, so 179 measured against an expected -180 counts as 1 degree
    // off, not 359.
    EXPECT_NEAR(std::fabs(wrapDegrees(fits[1].phaseRadians - fits[0].phaseRadians -
                                      expectedPhase * std::numbers::pi / 180.0)),
                0.0, 3.0);
}

INSTANTIATE_TEST_SUITE_P(
    Chorus, ModulatedDelaySweep,
    ::testing::Values(SweepCase{EffectType::Chorus, {16.0f, 10.0f, 1.1f, 1, 3}},
                      SweepCase{EffectType::Chorus, {10.0f, 50.0f, 3.0f, 0, 0}},
                      SweepCase{EffectType::Chorus, {20.0f, 100.0f, 0.5f, 1, 4}},
                      SweepCase{EffectType::Chorus, {5.0f, 30.0f, 7.0f, 1, 1}}),
    CaseNamer());
INSTANTIATE_TEST_SUITE_P(
    Flanger, ModulatedDelaySweep,
    ::testing::Values(SweepCase{EffectType::Flanger, {2.0f, 90.0f, 0.25f, 1, 2}},
                      SweepCase{EffectType::Flanger, {4.0f, 50.0f, 5.0f, 0, 0}},
                      SweepCase{EffectType::Flanger, {1.0f, 80.0f, 10.0f, 1, 3}}),
    CaseNamer());

TEST(ModulatedDelay, FeedbackRepeatsTheDelayedSignalAndNegativeInvertsIt) {
    for (EffectType type : {EffectType::Chorus, EffectType::Flanger}) {
        for (float feedback : {60.0f, -60.0f}) {
            SCOPED_TRACE(std::to_string(int(type)) + " feedback " + std::to_string(feedback));
            // Zero depth keeps the delay at exactly 3 ms, so the repeats fall at known places.
            const Modulation m{3.0f, 0.0f, 1.0f, 1, 2, feedback};
            auto effect = makeModulated(type, m);
            Samples io(2 * 1000, 0.0f);
            io[0] = 1.0f;
            render(*effect, io);
            const Samples left = channel(io, 0);
            // 3 ms is 132.3 frames: each repeat is spread over a few neighbouring frames.
            auto repeat = [&](int k) {
                const auto centre = static_cast<std::size_t>(std::lround(k * 3.0 * kRate / 1000.0));
                double sum = 0.0;
                // Summing 17 frames gathers the whole spread-out repeat, whose total is its gain
                // even though no single frame reaches it.
                for (std::size_t i = centre - 8; i <= centre + 8; ++i) sum += left[i];
                return sum;
            };
            const double fb = feedback / 100.0;
            EXPECT_NEAR(repeat(1), 1.0, 1e-3);
            // At -60 % the second repeat is inverted, -0.6, and the third is upright again at
            // 0.36.
            EXPECT_NEAR(repeat(2), fb, 1e-3);
            EXPECT_NEAR(repeat(3), fb * fb, 1e-3);
        }
    }
}

TEST(ModulatedDelay, ZeroDepthOrZeroRateHoldsTheDelayAtTheCentre) {
    // One case has a rate but no depth, the other 80 % depth but no rate. The second requires a
    // stopped modulation to rest at the centre, not somewhere along its swing.
    for (const Modulation& m :
         {Modulation{12.0f, 0.0f, 5.0f, 1, 2}, Modulation{12.0f, 80.0f, 0.0f, 1, 2}}) {
        const auto tracks = trackDelay(EffectType::Chorus, m, 1.0);
        for (double d : tracks[0].delayMs) EXPECT_NEAR(d, 12.0, 0.01);
    }
}

}  // namespace
}  // namespace nebrik::test::fx
