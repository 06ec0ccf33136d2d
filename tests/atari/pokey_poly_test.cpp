// SPDX-License-Identifier: GPL-3.0-or-later
// The polynomial counters: their sequences, RANDOM, and the distortions built on them as heard
// through the chip.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "decoder/atari/PokeyPolynomials.h"
#include "tests/atari/PokeyRig.h"

namespace nebrik::atari::test {
namespace {

using Kind = PokeyPolynomials::Kind;

struct PolyCase {
    const char* name;
    Kind kind;
    int bits;
    std::uint32_t length;
};

const PolyCase kPolys[] = {
    {"poly4", Kind::Poly4, 4, 15},
    {"poly5", Kind::Poly5, 5, 31},
    {"poly9", Kind::Poly9, 9, 511},
    {"poly17", Kind::Poly17, 17, 131071},
};

class PokeyPolyTest : public ::testing::TestWithParam<PolyCase> {};

// Maximal length: every window of `bits` consecutive bits is a different non-zero state, so
// the sequence repeats after exactly 2^bits - 1 steps and no sooner.
TEST_P(PokeyPolyTest, RunsThroughEveryNonZeroStateOnce) {
    const auto& c = GetParam();
    const auto& polys = PokeyPolynomials::instance();
    ASSERT_EQ(PokeyPolynomials::length(c.kind), c.length);
    std::set<std::uint32_t> states;
    for (std::uint32_t i = 0; i < c.length; ++i) {
        std::uint32_t state = 0;
        for (int b = 0; b < c.bits; ++b) state = state << 1 | polys.bit(c.kind, i + b);
        states.insert(state);
        EXPECT_EQ(polys.bit(c.kind, i), polys.bit(c.kind, i + c.length));
    }
    EXPECT_EQ(states.size(), c.length);
}

INSTANTIATE_TEST_SUITE_P(Counters, PokeyPolyTest, ::testing::ValuesIn(kPolys),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PokeyPolynomials, FourBitPatternMatchesTheRecordedChip) {
    const auto& polys = PokeyPolynomials::instance();
    const std::string recorded = "000011101100101";
    std::string ours;
    for (std::uint32_t i = 0; i < 15; ++i) ours += polys.bit(Kind::Poly4, i) ? '1' : '0';
    EXPECT_EQ(ours, recorded);
}

// --- RANDOM ----------------------------------------------------------------------------------

struct RandomCase {
    const char* name;
    std::uint8_t audctl;
    std::int64_t length;
    std::vector<std::int64_t> properDivisors;  // shifts at which RANDOM must not repeat
};

const RandomCase kRandoms[] = {
    {"17_bit", 0x00, 131071, {1, 2, 8, 65535}},  // 131071 is prime
    {"9_bit", 0x80, 511, {1, 7, 73}},
};

class PokeyRandomTest : public ::testing::TestWithParam<RandomCase> {};

TEST_P(PokeyRandomTest, RepeatsWithExactlyThePolyLength) {
    const auto& c = GetParam();
    PokeySound sound(PokeySound::kPalClockHz, kRate, false);
    sound.pokeyWrite(0, 0, 0x08, c.audctl);
    const std::int64_t from = 1000;
    for (std::int64_t i = 0; i < 2 * c.length; i += 3) {
        ASSERT_EQ(sound.pokeyRandom(from + i, 0), sound.pokeyRandom(from + i + c.length, 0)) << i;
    }
    for (std::int64_t shift : c.properDivisors) {
        int same = 0;
        for (std::int64_t i = 0; i < c.length; ++i) {
            same += sound.pokeyRandom(from + i, 0) == sound.pokeyRandom(from + i + shift, 0);
        }
        EXPECT_LT(same, c.length / 2) << "shift " << shift;
    }
    // A shift register: a cycle later the byte has moved on by one bit.
    for (std::int64_t i = 0; i < 200; ++i) {
        EXPECT_EQ(sound.pokeyRandom(from + i + 1, 0) & 0x7F, sound.pokeyRandom(from + i, 0) >> 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, PokeyRandomTest, ::testing::ValuesIn(kRandoms),
                         [](const auto& param) { return std::string(param.param.name); });

// --- distortions through the chip -------------------------------------------------------------

// With a clock of a whole number of cycles per sample, a channel whose output repeats every
// N underflows gives samples that repeat exactly; the test looks for that period and checks
// that it is not shorter (a shorter sequence or the wrong poly would repeat sooner).
struct DistortionCase {
    const char* name;
    std::uint8_t audctl;
    std::uint8_t audc;
    int cyclesPerSample;  // the clock is this times 44,100 Hz
    int samplesPerUnderflow;
    std::int64_t underflowsPerRepeat;
    std::vector<std::int64_t> primeFactors;
};

const DistortionCase kDistortions[] = {
    // 64 kHz, AUDF 0: an underflow every 28 cycles.
    {"poly4", 0x00, 0xCF, 28, 1, 15, {3, 5}},
    {"poly5_gated_square", 0x00, 0x2F, 28, 1, 31, {31}},
    {"poly5_gated_poly4", 0x00, 0x4F, 28, 1, 15 * 31, {3, 5, 31}},
    // 15 kHz, AUDF 0: an underflow every 114 cycles (28 shares a factor 7 with 511).
    {"poly9", 0x81, 0x8F, 38, 3, 511, {7, 73}},
    {"poly5_gated_poly9", 0x81, 0x0F, 38, 3, 31 * 511, {7, 31, 73}},
};

class PokeyDistortionTest : public ::testing::TestWithParam<DistortionCase> {};

double maxDifference(const std::vector<double>& x, std::size_t from, std::size_t shift,
                     std::size_t count) {
    double worst = 0.0;
    for (std::size_t i = from; i < from + count; ++i) {
        worst = std::max(worst, std::abs(x[i] - x[i + shift]));
    }
    return worst;
}

TEST_P(PokeyDistortionTest, RepeatsWithTheLengthOfItsPolys) {
    const auto& c = GetParam();
    PokeyRig rig(44100.0 * c.cyclesPerSample);
    rig.write(0x08, c.audctl);
    rig.write(0x01, c.audc);
    const auto period = static_cast<std::size_t>(c.underflowsPerRepeat * c.samplesPerUnderflow);
    // Settle the DC filter (4 s), then two periods and a margin.
    rig.run(4.0 + 2.5 * static_cast<double>(period) / kRate);
    const std::size_t from = 4 * kRate;
    ASSERT_GT(rms(slice(rig.left, from, from + period)), 1000.0);
    EXPECT_LE(maxDifference(rig.left, from, period, period), 1.0);
    for (std::int64_t p : c.primeFactors) {
        const std::size_t shorter = period / static_cast<std::size_t>(p);
        EXPECT_GT(maxDifference(rig.left, from, shorter, period), 1000.0) << "period / " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Distortions, PokeyDistortionTest, ::testing::ValuesIn(kDistortions),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace nebrik::atari::test
