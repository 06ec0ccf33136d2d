// SPDX-License-Identifier: GPL-3.0-or-later
// The pitch of pure tones in every clock mode, at the PAL and the NTSC clock: the rendered
// tone's frequency must be clock / (2 * divider period) to within 0.01 %.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/atari/PokeyRig.h"

namespace nebrik::atari::test {
namespace {

struct ToneCase {
    const char* name;
    std::uint8_t audctl;
    int channel;            // 0-3, the channel that sounds (the high one of a pair)
    std::uint8_t audfLow;   // AUDF of the channel, or of the pair's low channel
    std::uint8_t audfHigh;  // AUDF of a pair's high channel
    std::uint8_t audc;      // a pure-tone distortion at volume 15
    std::int64_t period;    // machine cycles between two flips, from the datasheet formulas
};

// Periods: 64 kHz (AUDF+1)*28, 15 kHz (AUDF+1)*114, full clock AUDF+4, joined at the full
// clock AUDF16+7, joined otherwise (AUDF16+1) ticks.
const ToneCase kTones[] = {
    {"ch1_64kHz", 0x00, 0, 0x3C, 0, 0xAF, (0x3C + 1) * 28},
    {"ch2_64kHz", 0x00, 1, 0x20, 0, 0xEF, (0x20 + 1) * 28},
    {"ch3_64kHz", 0x00, 2, 0x79, 0, 0xAF, (0x79 + 1) * 28},
    {"ch4_64kHz", 0x00, 3, 0xF0, 0, 0xAF, (0xF0 + 1) * 28},
    {"ch1_15kHz", 0x01, 0, 0x10, 0, 0xAF, (0x10 + 1) * 114},
    {"ch2_15kHz", 0x01, 1, 0xFF, 0, 0xAF, (0xFF + 1) * 114},
    {"ch4_15kHz", 0x01, 3, 0x03, 0, 0xEF, (0x03 + 1) * 114},
    {"ch1_full_clock", 0x40, 0, 0xFF, 0, 0xAF, 0xFF + 4},
    {"ch1_full_clock_high", 0x40, 0, 0x60, 0, 0xAF, 0x60 + 4},
    {"ch3_full_clock", 0x20, 2, 0x80, 0, 0xAF, 0x80 + 4},
    {"ch3_full_clock_under_15kHz", 0x21, 2, 0xC8, 0, 0xAF, 0xC8 + 4},
    {"join12_64kHz", 0x10, 1, 0x34, 0x02, 0xAF, (0x0234 + 1) * 28},
    {"join34_15kHz", 0x09, 3, 0x80, 0x00, 0xAF, (0x0080 + 1) * 114},
    {"join12_full_clock", 0x50, 1, 0x23, 0x0F, 0xAF, 0x0F23 + 7},
    {"join34_full_clock", 0x28, 3, 0x10, 0x01, 0xEF, 0x0110 + 7},
};

struct ClockCase {
    const char* name;
    double hz;
};
const ClockCase kClocks[] = {{"PAL", PokeySound::kPalClockHz}, {"NTSC", PokeySound::kNtscClockHz}};

class PokeyToneTest : public ::testing::TestWithParam<std::tuple<ToneCase, ClockCase>> {};

TEST_P(PokeyToneTest, PitchFollowsTheDividerFormula) {
    const auto& [tone, clock] = GetParam();
    PokeyRig rig(clock.hz);
    const bool joined =
        (tone.channel == 1 && (tone.audctl & 0x10)) || (tone.channel == 3 && (tone.audctl & 0x08));
    rig.write(0x08, tone.audctl);
    if (joined) {
        rig.write(static_cast<std::uint8_t>(2 * (tone.channel - 1)), tone.audfLow);
        rig.write(static_cast<std::uint8_t>(2 * tone.channel), tone.audfHigh);
    } else {
        rig.write(static_cast<std::uint8_t>(2 * tone.channel), tone.audfLow);
    }
    rig.write(static_cast<std::uint8_t>(2 * tone.channel + 1), tone.audc);
    rig.run(5.0);

    // Skip the DC filter's settling; measure over the remaining four and a half seconds.
    const auto steady = slice(rig.left, kRate / 2, rig.left.size());
    const double measured = zeroCrossingFrequency(steady, kRate);
    const double expected = clock.hz / (2.0 * static_cast<double>(tone.period));
    const double error = (measured - expected) / expected;
    std::printf("[ figure ] %s %s: %.4f Hz expected %.4f Hz, error %.2e %%\n", tone.name,
                clock.name, measured, expected, error * 100.0);
    EXPECT_NEAR(error, 0.0, 1e-4) << measured << " Hz against " << expected << " Hz";
    // Mono: both sides carry chip 0.
    EXPECT_EQ(rig.left, rig.right);
}

INSTANTIATE_TEST_SUITE_P(Modes, PokeyToneTest,
                         ::testing::Combine(::testing::ValuesIn(kTones),
                                            ::testing::ValuesIn(kClocks)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::get<1>(param.param).name;
                         });

}  // namespace
}  // namespace nebrik::atari::test
