// SPDX-License-Identifier: GPL-3.0-or-later
// The chip's features that shape sound beyond a divider and a volume: high-pass filters,
// two-tone mode, the reset held by SKCTL, STIMER, when a new AUDF takes effect, and where
// each source is heard (stereo, COVOX, the console speaker).
#include <gtest/gtest.h>

#include <string>

#include "tests/atari/PokeyRig.h"

namespace nebrik::atari::test {
namespace {

std::vector<double> steady(const std::vector<double>& x, double fromSeconds) {
    return slice(x, static_cast<std::size_t>(fromSeconds * kRate), x.size());
}

// --- high-pass filters -----------------------------------------------------------------------

struct FilterCase {
    const char* name;
    int channel;  // 0 (filtered by channel 3) or 1 (filtered by channel 4)
    std::uint8_t audctl;
    std::uint8_t clockAudf;  // AUDF of the channel clocking the filter (same or not)
    double minRatio;         // RMS against the channel alone, unfiltered
    double maxRatio;
};

constexpr std::uint8_t kFilteredAudf = 0x40;

const FilterCase kFilters[] = {
    {"ch1_by_ch3_same_period_cancels", 0, 0x04, kFilteredAudf, 0.0, 0.01},
    {"ch1_by_ch3_other_period_sounds", 0, 0x04, kFilteredAudf + 3, 0.3, 1.5},
    {"ch1_unfiltered_unchanged", 0, 0x00, kFilteredAudf, 0.99, 1.01},
    {"ch2_by_ch4_same_period_cancels", 1, 0x02, kFilteredAudf, 0.0, 0.01},
    {"ch2_by_ch4_other_period_sounds", 1, 0x02, kFilteredAudf - 5, 0.3, 1.5},
    {"ch2_unfiltered_unchanged", 1, 0x00, kFilteredAudf, 0.99, 1.01},
    // A latch clocked on every tick takes the output from before the tick, so each edge of the
    // tone leaves a pulse one tick wide: a thin but audible tone, not silence.
    {"ch1_by_ch3_every_tick_pulses", 0, 0x04, 0x00, 0.05, 0.35},
    {"ch2_by_ch4_every_tick_pulses_15khz", 1, 0x03, 0x00, 0.05, 0.35},
};

double filteredRms(int channel, std::uint8_t audctl, std::uint8_t clockAudf, bool clockOn) {
    PokeyRig rig(PokeySound::kPalClockHz);
    const int clockChannel = channel + 2;
    rig.write(0x08, audctl);
    rig.write(static_cast<std::uint8_t>(2 * channel), kFilteredAudf);
    rig.write(static_cast<std::uint8_t>(2 * clockChannel), clockAudf);
    rig.write(static_cast<std::uint8_t>(2 * channel + 1), 0xAF);
    // The clocking channel is silent; it only drives the filter.
    rig.write(static_cast<std::uint8_t>(2 * clockChannel + 1), clockOn ? 0xA0 : 0x00);
    rig.write(0x09, 0x00);  // STIMER: both dividers start together
    rig.run(1.5);
    return rms(steady(rig.left, 0.5));
}

class PokeyFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(PokeyFilterTest, OutputIsTheChannelXorItsLatch) {
    const auto& c = GetParam();
    const double alone = filteredRms(c.channel, 0x00, c.clockAudf, false);
    const double ratio = filteredRms(c.channel, c.audctl, c.clockAudf, true) / alone;
    EXPECT_GT(alone, 5000.0);
    EXPECT_GE(ratio, c.minRatio);
    EXPECT_LE(ratio, c.maxRatio);
}

INSTANTIATE_TEST_SUITE_P(Filters, PokeyFilterTest, ::testing::ValuesIn(kFilters),
                         [](const auto& param) { return std::string(param.param.name); });

// --- two-tone --------------------------------------------------------------------------------

struct TwoToneCase {
    const char* name;
    std::uint8_t skctl;
    std::uint8_t audf1;
    std::uint8_t audf2;
    double minAtCh2;  // amplitude at channel 2's underflow rate, against channel 1 alone
    double maxAtCh2;
    double minRms;  // RMS against channel 1 alone
    double maxRms;
};

const TwoToneCase kTwoTones[] = {
    // Channel 2 (silent) restarts channel 1 every 105 ticks: the tone repeats at that rate.
    {"longer_ch2_period_shapes_ch1", 0x0B, 9, 104, 0.05, 10.0, 0.5, 1.5},
    {"off_leaves_ch1_alone", 0x03, 9, 104, 0.0, 0.001, 0.99, 1.01},
    // Restarted before it ever underflows, channel 1 falls silent.
    {"shorter_ch2_period_silences_ch1", 0x0B, 200, 50, 0.0, 0.001, 0.0, 0.01},
};

std::vector<double> twoTone(std::uint8_t skctl, std::uint8_t audf1, std::uint8_t audf2) {
    PokeyRig rig(PokeySound::kPalClockHz);
    rig.write(0x0F, skctl);
    rig.write(0x00, audf1);
    rig.write(0x02, audf2);
    rig.write(0x01, 0xAF);
    rig.write(0x03, 0xA0);
    rig.write(0x09, 0x00);
    rig.run(1.5);
    return steady(rig.left, 0.5);
}

class PokeyTwoToneTest : public ::testing::TestWithParam<TwoToneCase> {};

TEST_P(PokeyTwoToneTest, ChannelTwoRestartsChannelOne) {
    const auto& c = GetParam();
    const double f1 = PokeySound::kPalClockHz / (2.0 * 28 * (c.audf1 + 1));
    const double f2 = PokeySound::kPalClockHz / (28.0 * (c.audf2 + 1));
    const auto alone = twoTone(0x03, c.audf1, c.audf2);
    const auto out = twoTone(c.skctl, c.audf1, c.audf2);
    const double reference = amplitudeAt(alone, kRate, f1);
    const double atCh2 = amplitudeAt(out, kRate, f2) / reference;
    const double level = rms(out) / rms(alone);
    EXPECT_GE(atCh2, c.minAtCh2);
    EXPECT_LE(atCh2, c.maxAtCh2);
    EXPECT_GE(level, c.minRms);
    EXPECT_LE(level, c.maxRms);
}

INSTANTIATE_TEST_SUITE_P(TwoTone, PokeyTwoToneTest, ::testing::ValuesIn(kTwoTones),
                         [](const auto& param) { return std::string(param.param.name); });

// --- SKCTL's reset ---------------------------------------------------------------------------

struct ResetCase {
    const char* name;
    std::uint8_t audctl;
    std::uint8_t audf;
    std::uint8_t audc;
    bool soundsWhileHeld;
};

const ResetCase kResets[] = {
    {"tone_on_64kHz_stops", 0x00, 0x30, 0xAF, false},
    {"tone_on_15kHz_stops", 0x01, 0x08, 0xAF, false},
    {"noise_on_64kHz_stops", 0x00, 0x08, 0x8F, false},
    {"tone_on_full_clock_runs_on", 0x40, 0xFF, 0xAF, true},
    {"noise_on_full_clock_stops_with_its_poly", 0x40, 0xFF, 0x8F, false},
};

class PokeyResetTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(PokeyResetTest, SkctlZeroHoldsPolysAndPrescaler) {
    const auto& c = GetParam();
    PokeyRig rig(PokeySound::kPalClockHz);
    rig.write(0x08, c.audctl);
    rig.write(0x00, c.audf);
    rig.write(0x01, c.audc);
    rig.run(0.5);
    const double before = rms(steady(rig.left, 0.1));
    rig.write(0x0F, 0x00);
    rig.run(1.0);
    const double held = rms(slice(rig.left, kRate, rig.left.size()));
    rig.write(0x0F, 0x03);
    rig.run(0.5);
    const double after =
        rms(slice(rig.left, static_cast<std::size_t>(1.6 * kRate), rig.left.size()));
    EXPECT_GT(before, 1000.0);
    if (c.soundsWhileHeld) {
        EXPECT_NEAR(held / before, 1.0, 0.05);
    } else {
        EXPECT_LT(held, 0.002 * before);
    }
    EXPECT_GT(after, 0.5 * before);
}

INSTANTIATE_TEST_SUITE_P(Reset, PokeyResetTest, ::testing::ValuesIn(kResets),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PokeyReset, RandomIsHeldThenRestartsFromTheSameState) {
    PokeySound first(PokeySound::kPalClockHz, kRate, false);
    PokeySound second(PokeySound::kPalClockHz, kRate, false);
    first.pokeyWrite(100, 0, 0x0F, 0x00);
    second.pokeyWrite(100, 0, 0x0F, 0x00);
    for (std::int64_t at : {200, 5000, 77777}) {
        EXPECT_EQ(first.pokeyRandom(at, 0), 0xFF) << at;
    }
    first.pokeyWrite(100000, 0, 0x0F, 0x03);
    second.pokeyWrite(123457, 0, 0x0F, 0x03);
    int changes = 0;
    for (std::int64_t k = 0; k < 1000; ++k) {
        const auto a = first.pokeyRandom(100000 + k, 0);
        ASSERT_EQ(a, second.pokeyRandom(123457 + k, 0)) << k;
        changes += a != first.pokeyRandom(100000 + k + 1, 0);
    }
    EXPECT_GT(changes, 900);
}

// --- STIMER and AUDF timing ------------------------------------------------------------------

// Cycles of the steps in a square wave's output: where the sample-to-sample change peaks above
// a quarter of the largest, less the band limiter's latency of 15.5 samples.
std::vector<double> edgeCycles(const std::vector<double>& x, double clockHz) {
    double largest = 0.0;
    for (std::size_t i = 1; i < x.size(); ++i)
        largest = std::max(largest, std::abs(x[i] - x[i - 1]));
    std::vector<double> edges;
    for (std::size_t i = 2; i + 1 < x.size(); ++i) {
        const double d = std::abs(x[i] - x[i - 1]);
        if (d > 0.25 * largest && d >= std::abs(x[i - 1] - x[i - 2]) &&
            d > std::abs(x[i + 1] - x[i])) {
            edges.push_back((static_cast<double>(i) - 15.5) * clockHz / kRate);
        }
    }
    return edges;
}

std::vector<double> edgesAfter(const std::vector<double>& edges, double cycle) {
    std::vector<double> out;
    for (double e : edges) {
        if (e > cycle) out.push_back(e);
    }
    return out;
}

TEST(PokeyTiming, StimerRestartsTheDividers) {
    constexpr std::int64_t kStimerAt = 100000;
    constexpr double kHalfPeriod = 256 * 114;  // 15 kHz, AUDF 255
    auto run = [&](bool stimer) {
        PokeyRig rig(PokeySound::kPalClockHz);
        rig.write(0x08, 0x01);
        rig.write(0x00, 0xFF);
        rig.write(0x01, 0xAF);
        rig.runCycles(kStimerAt);
        if (stimer) rig.write(0x09, 0x00);
        rig.runCycles(200000);
        return edgesAfter(edgeCycles(rig.left, PokeySound::kPalClockHz), kStimerAt + 60);
    };
    const auto free = run(false);
    const auto restarted = run(true);
    ASSERT_GE(free.size(), 3u);
    ASSERT_GE(restarted.size(), 3u);
    // Without STIMER the next flip comes sooner than a whole period after it.
    EXPECT_LT(free[0], kStimerAt + kHalfPeriod - 500);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(restarted[k], kStimerAt + (k + 1) * kHalfPeriod, 150.0) << k;
    }
}

TEST(PokeyTiming, NewAudfTakesEffectAtTheNextReload) {
    constexpr double kOldHalf = 256 * 28;
    constexpr double kNewHalf = 16 * 28;
    PokeyRig rig(PokeySound::kPalClockHz);
    rig.write(0x00, 0xFF);
    rig.write(0x01, 0xAF);
    rig.runCycles(100000);
    const auto before = edgeCycles(rig.left, PokeySound::kPalClockHz);
    ASSERT_FALSE(before.empty());
    // Halfway between two flips.
    const double lastFlip = before.back();
    rig.runCycles(static_cast<std::int64_t>(lastFlip + kOldHalf / 2) - rig.cycle());
    const auto changedAt = static_cast<double>(rig.cycle());
    rig.write(0x00, 0x0F);
    rig.runCycles(60000);
    const auto after = edgesAfter(edgeCycles(rig.left, PokeySound::kPalClockHz), changedAt);
    ASSERT_GE(after.size(), 4u);
    EXPECT_NEAR(after[0], lastFlip + kOldHalf, 60.0);
    for (std::size_t k = 1; k < 4; ++k) EXPECT_NEAR(after[k] - after[k - 1], kNewHalf, 60.0) << k;
}

// --- where each source is heard --------------------------------------------------------------

enum class Source { Chip0, Chip1, Covox0, Covox1, Covox2, Covox3, Speaker };

struct SideCase {
    const char* name;
    bool stereo;
    Source source;
    bool left;
    bool right;
};

const SideCase kSides[] = {
    {"mono_chip0_both_sides", false, Source::Chip0, true, true},
    {"stereo_chip0_left", true, Source::Chip0, true, false},
    {"stereo_chip1_right", true, Source::Chip1, false, true},
    {"covox0_left", false, Source::Covox0, true, false},
    {"covox1_right", false, Source::Covox1, false, true},
    {"covox2_right", true, Source::Covox2, false, true},
    {"covox3_left", true, Source::Covox3, true, false},
    {"speaker_both_sides", true, Source::Speaker, true, true},
};

// A 1 kHz square from the source: a volume-15 tone, or a DAC between 0 and 255, or the
// speaker line going up and down.
PokeyRig playSquare(bool stereo, Source source) {
    PokeyRig rig(PokeySound::kPalClockHz, stereo);
    const auto half = static_cast<std::int64_t>(PokeySound::kPalClockHz / 2000.0);
    for (int k = 0; k < 2000; ++k) {
        const bool high = k % 2 == 0;
        auto& s = rig.sound();
        switch (source) {
            case Source::Chip0:
            case Source::Chip1:
                s.pokeyWrite(rig.cycle(), source == Source::Chip0 ? 0 : 1, 0x01,
                             high ? 0x1F : 0x10);
                break;
            case Source::Speaker:
                s.consolSpeaker(rig.cycle(), high);
                break;
            default:
                s.covoxWrite(rig.cycle(),
                             static_cast<int>(source) - static_cast<int>(Source::Covox0),
                             high ? 255 : 0);
        }
        rig.runCycles(half);
    }
    return rig;
}

class PokeySideTest : public ::testing::TestWithParam<SideCase> {};

TEST_P(PokeySideTest, HeardOnItsSide) {
    const auto& c = GetParam();
    auto rig = playSquare(c.stereo, c.source);
    const double left = rms(steady(rig.left, 0.3));
    const double right = rms(steady(rig.right, 0.3));
    EXPECT_EQ(left > 1000.0, c.left) << left;
    EXPECT_EQ(right > 1000.0, c.right) << right;
    if (!c.left) {
        EXPECT_EQ(left, 0.0);
    }
    if (!c.right) {
        EXPECT_EQ(right, 0.0);
    }
    if (c.left && c.right) {
        EXPECT_EQ(rig.left, rig.right);
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, PokeySideTest, ::testing::ValuesIn(kSides),
                         [](const auto& param) { return std::string(param.param.name); });

// A DAC's full swing sounds as loud as one channel's full swing at volume 15.
TEST(PokeyCovox, FullSwingMatchesAChannelAtVolumeFifteen) {
    auto channel = playSquare(false, Source::Chip0);
    auto dac = playSquare(false, Source::Covox0);
    const double ratio = rms(steady(dac.left, 0.3)) / rms(steady(channel.left, 0.3));
    EXPECT_NEAR(ratio, 255.0 / 256.0, 0.01);
}

}  // namespace
}  // namespace nebrik::atari::test
