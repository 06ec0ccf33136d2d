// SPDX-License-Identifier: GPL-3.0-or-later
// Gargle: on a constant input the output is the modulation envelope itself, which must repeat at
// the set rate with the chosen shape.
#include <cmath>

#include "audio/fx_support.h"

namespace nebrik::test::fx {
namespace {

using audio::GargleParams;

Samples envelope(std::uint32_t rateHz, std::uint32_t shape, double seconds) {
    GargleParams p;
    p.dwRateHz = rateHz;
    p.dwWaveShape = shape;
    auto gargle = makeEffect(EffectType::Gargle, p);
    Samples io(2 * framesFor(seconds), 1.0f);
    render(*gargle, io);
    EXPECT_EQ(channel(io, 0), channel(io, 1));
    return channel(io, 0);
}

// Upward crossings of the half level per second.
double cyclesPerSecond(const Samples& env) {
    int crossings = 0;
    for (std::size_t i = 1; i < env.size(); ++i) crossings += env[i - 1] < 0.5f && env[i] >= 0.5f;
    return crossings / (env.size() / kRate);
}

double shareBetween(const Samples& env, float low, float high) {
    std::size_t n = 0;
    for (float x : env) n += x > low && x < high;
    return double(n) / env.size();
}

struct RateCase {
    std::uint32_t rateHz;
    std::uint32_t shape;
};

std::string caseName(const RateCase& c) {
    return number(c.rateHz) + (c.shape == 0 ? "Hz_triangle" : "Hz_square");
}
void PrintTo(const RateCase& c, std::ostream* out) { *out << caseName(c); }

class GargleRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(GargleRates, EnvelopeRepeatsAtTheRateWithTheChosenShape) {
    const RateCase c = GetParam();
    const Samples env = envelope(c.rateHz, c.shape, 2.0);
    EXPECT_NEAR(cyclesPerSecond(env), c.rateHz, 1.0);
    EXPECT_GE(*std::min_element(env.begin(), env.end()), 0.0f);
    EXPECT_LE(*std::max_element(env.begin(), env.end()), 1.0f);
    EXPECT_NEAR(rms(env) * rms(env), c.shape == 0 ? 1.0 / 3.0 : 0.5, 0.01);  // mean square
    if (c.shape == 0) {
        // A triangle sweeps through every level evenly and moves by a fixed step.
        EXPECT_NEAR(shareBetween(env, 0.1f, 0.9f), 0.8, 0.02);
        EXPECT_NEAR(maxStep(env), 2.0 * c.rateHz / kRate, 1e-4);
    } else {
        // A square sits at 0 or 1.
        EXPECT_LT(shareBetween(env, 0.01f, 0.99f), 0.001);
        EXPECT_NEAR(shareBetween(env, 0.99f, 1.01f), 0.5, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GargleRates,
                         ::testing::Values(RateCase{1, 0}, RateCase{20, 0}, RateCase{20, 1},
                                           RateCase{333, 0}, RateCase{333, 1}, RateCase{1000, 0},
                                           RateCase{1000, 1}),
                         CaseNamer());

TEST(Gargle, ModulatesTheSignalItIsGiven) {
    GargleParams p;
    p.dwRateHz = 10;
    p.dwWaveShape = 1;
    auto gargle = makeEffect(EffectType::Gargle, p);
    Samples io = stereoSine(framesFor(1.0), 1000.0, 0.5);
    const Samples in = channel(io, 0);
    render(*gargle, io);
    const Samples out = channel(io, 0);
    // Half of each 100 ms cycle passes unchanged, the other half is silent.
    std::size_t passed = 0, silent = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        passed += out[i] == in[i] && in[i] != 0.0f;
        silent += out[i] == 0.0f;
    }
    EXPECT_NEAR(double(passed) / out.size(), 0.5, 0.01);
    EXPECT_NEAR(double(silent) / out.size(), 0.5, 0.01);
}

}  // namespace
}  // namespace nebrik::test::fx
