// SPDX-License-Identifier: GPL-3.0-or-later
// What reaches the samples: no aliasing from tones far above the audible band, the measured
// non-linear volume curve, the DC filter, and exact frame counts however the output is pulled.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "decoder/atari/PokeyMixing.h"
#include "tests/atari/PokeyRig.h"

namespace nebrik::atari::test {
namespace {

// --- aliasing --------------------------------------------------------------------------------

struct UltrasonicCase {
    const char* name;
    std::uint8_t audctl;
    std::uint8_t audf;
    double boundDb;       // bound on all that is left (the 16-bit floor is near -90 dB)
    double aliasBoundDb;  // bound on each alias tone, measured below the 16-bit floor
};

// Full-clock squares: AUDF 0 flips every 4 cycles (221.7 kHz, harmonics to the MHz), AUDF 55
// every 59 cycles (15 kHz square: fundamental 15.0 kHz is audible, so not here), AUDF 25 every
// 29 cycles (30.6 kHz, whose alias would land at 13.5 kHz).
const UltrasonicCase kUltrasonic[] = {
    {"full_clock_audf0_221kHz", 0x40, 0x00, -85.0, -95.0},
    {"full_clock_audf4_110kHz", 0x40, 0x04, -85.0, -95.0},
    {"full_clock_audf25_30kHz", 0x40, 0x19, -85.0, -95.0},
};

class PokeyUltrasonicTest : public ::testing::TestWithParam<UltrasonicCase> {};

std::vector<double> fullClockTone(std::uint8_t audctl, std::uint8_t audf) {
    PokeyRig rig(PokeySound::kPalClockHz);
    rig.write(0x08, audctl);
    rig.write(0x00, audf);
    rig.write(0x01, 0xAF);
    rig.run(1.5);
    return slice(rig.left, kRate / 2, rig.left.size());
}

// Where the odd harmonics of a square at `f0` fold to when sampled at kRate.
std::vector<double> aliasFrequencies(double f0) {
    std::vector<double> out;
    for (int k = 1; k <= 15; k += 2) {
        const double f = k * f0;
        const double folded = std::abs(f - std::round(f / kRate) * kRate);
        if (f > kRate / 2.0 && folded > 20.0) out.push_back(folded);
    }
    return out;
}

TEST_P(PokeyUltrasonicTest, LeavesTheAudibleBandSilent) {
    const auto& c = GetParam();
    const double audibleF0 = PokeySound::kPalClockHz / (2.0 * (0xFF + 4));
    const auto audible = fullClockTone(0x40, 0xFF);  // 3.4 kHz, same channel and volume
    const double audibleAmplitude = amplitudeAt(audible, kRate, audibleF0);
    const auto ultrasonic = fullClockTone(c.audctl, c.audf);

    // All that is left of the tone in the samples, against the audible tone's fundamental.
    const double overallDb = decibels(rms(ultrasonic) * std::sqrt(2.0) / audibleAmplitude);
    // Each alias on its own, found where the harmonics fold to (far below the 16-bit floor).
    double worstAliasDb = -240.0;
    const double f0 = PokeySound::kPalClockHz / (2.0 * (c.audf + 4));
    for (double f : aliasFrequencies(f0)) {
        worstAliasDb =
            std::max(worstAliasDb, decibels(amplitudeAt(ultrasonic, kRate, f) / audibleAmplitude));
    }
    if (rms(ultrasonic) == 0.0) {
        std::printf("[ figure ] %s: every sample is 0\n", c.name);
    } else {
        std::printf("[ figure ] %s: output %.1f dB, worst alias %.1f dB below the audible tone\n",
                    c.name, -overallDb, -worstAliasDb);
    }
    EXPECT_GT(audibleAmplitude, 5000.0);
    EXPECT_LT(overallDb, c.boundDb);
    EXPECT_LT(worstAliasDb, c.aliasBoundDb);
}

INSTANTIATE_TEST_SUITE_P(Tones, PokeyUltrasonicTest, ::testing::ValuesIn(kUltrasonic),
                         [](const auto& param) { return std::string(param.param.name); });

// --- the volume curve ------------------------------------------------------------------------

// Amplitude at 1 kHz of a volume-only square (a digitised player's way): all four channels go
// between volume 0 and the given volumes together.
double volumeOnlyAmplitude(const std::array<int, 4>& volumes) {
    PokeyRig rig(PokeySound::kPalClockHz);
    const std::int64_t halfPeriod = static_cast<std::int64_t>(PokeySound::kPalClockHz / 2000.0);
    for (int half = 0; half < 2 * 1500; ++half) {
        for (int ch = 0; ch < 4; ++ch) {
            const int volume = (half % 2 == 0) ? volumes[static_cast<std::size_t>(ch)] : 0;
            rig.write(static_cast<std::uint8_t>(2 * ch + 1),
                      static_cast<std::uint8_t>(0x10 | volume));
        }
        rig.runCycles(halfPeriod);
    }
    const auto steady = slice(rig.left, kRate / 2, rig.left.size());
    return amplitudeAt(steady, kRate, PokeySound::kPalClockHz / (2.0 * halfPeriod));
}

struct CurveCase {
    const char* name;
    std::array<int, 4> volumes;
};

const CurveCase kCurve[] = {
    {"sum1", {1, 0, 0, 0}},     {"sum4", {0, 4, 0, 0}},      {"sum8", {0, 0, 8, 0}},
    {"sum12", {2, 2, 4, 4}},    {"sum30", {15, 15, 0, 0}},   {"sum37", {10, 9, 8, 10}},
    {"sum45", {15, 0, 15, 15}}, {"sum60", {15, 15, 15, 15}},
};

class PokeyCurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(PokeyCurveTest, VolumeOnlyLevelsFollowTheMeasuredCurve) {
    const auto& c = GetParam();
    const auto& levels = PokeyMixing::levels();
    int sum = 0;
    for (int v : c.volumes) sum += v;
    const double reference = volumeOnlyAmplitude({15, 0, 0, 0});
    const double measured = volumeOnlyAmplitude(c.volumes) / reference;
    const double expected =
        (levels[static_cast<std::size_t>(sum)] - levels[0]) / (levels[15] - levels[0]);
    std::printf("[ figure ] volume sum %d: %.4f of sum 15 (curve %.4f)\n", sum, measured, expected);
    EXPECT_NEAR(measured, expected, 0.01 * expected);
}

INSTANTIATE_TEST_SUITE_P(Sums, PokeyCurveTest, ::testing::ValuesIn(kCurve),
                         [](const auto& param) { return std::string(param.param.name); });

// The curve's shape as measured on real chips: nearly linear within one channel's range, then
// compressing, two channels at 15 only about half as loud again as one.
TEST(PokeyMixingCurve, IsMonotoneNearlyLinearThenCompressive) {
    const auto& levels = PokeyMixing::levels();
    EXPECT_EQ(levels[0], 0.0f);
    EXPECT_FLOAT_EQ(levels[60], 1.0f);
    for (int s = 1; s <= 60; ++s) EXPECT_GT(levels[s], levels[s - 1]) << s;
    // Already about 7 % short of proportional at 15.
    EXPECT_NEAR(levels[15] / levels[5], 3.0, 0.3);
    EXPECT_NEAR(levels[30] / levels[15], 1.5, 0.05);
    EXPECT_NEAR(levels[60] / levels[15], 1.65, 0.1);
}

// --- the DC filter ---------------------------------------------------------------------------

TEST(PokeyOutput, DcStepDecaysLikeAFewHertzHighPass) {
    PokeyRig rig(PokeySound::kPalClockHz);
    rig.write(0x01, 0x1F);  // volume only: a step up that then stays
    rig.run(1.0);
    // Past the band-limited step's ringing (32 samples), the level decays from there on.
    std::size_t start = 0;
    while (start < rig.left.size() && rig.left[start] < 1000.0) ++start;
    const std::size_t settled = start + 32;
    ASSERT_LT(settled, rig.left.size());
    const double level = rig.left[settled];
    // A one-pole high-pass at 5 Hz falls to 1/e in 1 / (2 pi 5) s = 31.8 ms.
    const auto tau = static_cast<std::size_t>(kRate / (2.0 * 3.14159265 * 5.0));
    EXPECT_GT(level, 10000.0);
    EXPECT_NEAR(rig.left[settled + tau] / level, 0.3679, 0.005);
    EXPECT_LT(std::abs(rig.left.back()), 2.0);
}

// --- exact timing of the output --------------------------------------------------------------

struct PullCase {
    const char* name;
    double clockHz;
    std::int64_t blockCycles;  // how far the machine runs between two renders
    int maxFrames;             // how many frames each render may take
};

const PullCase kPulls[] = {
    {"pal_frames", PokeySound::kPalClockHz, 35568, 4096},
    {"pal_single_frames", PokeySound::kPalClockHz, 37, 1},
    {"ntsc_odd_blocks", PokeySound::kNtscClockHz, 29867, 700},
    {"ntsc_tiny_blocks", PokeySound::kNtscClockHz, 11, 3},
};

class PokeyPullTest : public ::testing::TestWithParam<PullCase> {};

// However the output is pulled, the same samples come out, and after N cycles exactly
// floor(N * rate / clock) frames exist: the fraction never drifts.
TEST_P(PokeyPullTest, SameSamplesAndNoDrift) {
    const auto& c = GetParam();
    auto play = [&](std::int64_t block, int maxFrames, std::int64_t total,
                    std::vector<std::int16_t>& out) {
        PokeySound sound(c.clockHz, kRate, false);
        sound.pokeyWrite(0, 0, 0x00, 0x35);
        sound.pokeyWrite(0, 0, 0x01, 0xAA);
        sound.pokeyWrite(0, 0, 0x06, 0x07);
        sound.pokeyWrite(0, 0, 0x07, 0x84);
        std::vector<std::int16_t> block_(2 * static_cast<std::size_t>(maxFrames));
        for (std::int64_t cycle = 0; cycle < total;) {
            cycle = std::min(total, cycle + block);
            for (;;) {
                const int n = sound.render(cycle, block_.data(), maxFrames);
                out.insert(out.end(), block_.begin(), block_.begin() + 2 * n);
                if (n < maxFrames) break;
            }
        }
    };
    const std::int64_t total = static_cast<std::int64_t>(c.clockHz * 3.0) + 12345;
    std::vector<std::int16_t> reference;
    std::vector<std::int16_t> pulled;
    // The reference renders half a second at a time (the most the output holds is a second).
    play(static_cast<std::int64_t>(c.clockHz / 2), 1 << 20, total, reference);
    play(c.blockCycles, c.maxFrames, total, pulled);
    const auto expectedFrames =
        static_cast<std::size_t>(total * 2 * kRate / static_cast<std::int64_t>(c.clockHz * 2));
    EXPECT_EQ(reference.size() / 2, expectedFrames);
    EXPECT_EQ(pulled, reference);
}

INSTANTIATE_TEST_SUITE_P(Pulls, PokeyPullTest, ::testing::ValuesIn(kPulls),
                         [](const auto& param) { return std::string(param.param.name); });

// Over an hour the frame count is still floor(cycles * rate / clock), at either clock, and
// cycleForFrames() points at the exact cycle where a frame completes.
TEST(PokeyOutput, FrameCountExactOverAnHour) {
    for (const double clock : {PokeySound::kPalClockHz, PokeySound::kNtscClockHz}) {
        PokeySound sound(clock, kRate, false, 1 << 16);
        std::vector<std::int16_t> out(2 << 16);
        std::int64_t frames = 0;
        const std::int64_t hour = static_cast<std::int64_t>(clock * 3600.0);
        std::int64_t cycle = 0;
        while (cycle < hour) {
            cycle = std::min(hour, sound.cycleForFrames(40000));
            frames += sound.render(cycle, out.data(), 1 << 16);
            // One cycle earlier the last frame was not complete yet.
            ASSERT_EQ(frames,
                      static_cast<std::int64_t>(cycle * 2 * kRate / std::llround(clock * 2)));
        }
        EXPECT_EQ(frames, static_cast<std::int64_t>(hour * 2 * kRate / std::llround(clock * 2)));
    }
}

}  // namespace
}  // namespace nebrik::atari::test
