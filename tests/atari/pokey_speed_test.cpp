// SPDX-License-Identifier: GPL-3.0-or-later
// Render speed, printed as multiples of real time (figures, not assertions on time): a busy
// four-channel pattern, a quiet tune-like pattern and the worst case of two full-clock tones.
// The checks are on what is rendered (the right number of frames, and sound).
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "tests/atari/PokeyRig.h"

namespace nebrik::atari::test {
namespace {

struct Write {
    std::uint8_t reg;
    std::uint8_t value;
};

struct SpeedCase {
    const char* name;
    bool stereo;
    // The registers set at each PAL frame (50 a second); `frame` varies the notes.
    void (*frame)(int frame, std::vector<Write>& writes);
};

// Four pure tones and noise changing every frame: arpeggios on 64 kHz, a 16-bit bass, a
// full-clock lead and a drum of 17-bit noise.
void busyFrame(int frame, std::vector<Write>& w) {
    static const std::uint8_t arp[] = {0x51, 0x40, 0x35, 0x28};
    w.push_back({0x08, 0x50});  // 1+2 joined at the full clock, 3 and 4 at 64 kHz
    w.push_back({0x00, static_cast<std::uint8_t>(0x20 + (frame % 7) * 16)});
    w.push_back({0x02, 0x0C});
    w.push_back({0x01, 0x00});
    w.push_back({0x03, static_cast<std::uint8_t>(0xA0 | (12 - frame % 8))});
    w.push_back({0x04, arp[frame % 4]});
    w.push_back({0x05, 0xAA});
    w.push_back({0x06, static_cast<std::uint8_t>(frame % 3 == 0 ? 0x02 : 0x90)});
    w.push_back({0x07, static_cast<std::uint8_t>(frame % 3 == 0 ? 0x08 : 0xA6)});
}

// What most tunes do most of the time: two or three 64 kHz tones changing a few times a second.
void quietFrame(int frame, std::vector<Write>& w) {
    w.push_back({0x08, 0x00});
    w.push_back({0x00, static_cast<std::uint8_t>(0x60 + (frame / 12 % 5) * 9)});
    w.push_back({0x01, static_cast<std::uint8_t>(0xA0 | (8 - frame % 12 / 2))});
    w.push_back({0x02, 0xF3});
    w.push_back({0x03, 0xA6});
    w.push_back({0x04, 0x79});
    w.push_back({0x05, static_cast<std::uint8_t>(frame % 24 < 6 ? 0xA4 : 0x00)});
}

// Channels 1 and 3 at the full clock with AUDF 0: 443,000 flips a second each.
void worstFrame(int, std::vector<Write>& w) {
    w.push_back({0x08, 0x60});
    w.push_back({0x00, 0x00});
    w.push_back({0x01, 0xAF});
    w.push_back({0x04, 0x01});
    w.push_back({0x05, 0xA8});
}

const SpeedCase kSpeeds[] = {
    {"busy_four_channels", false, busyFrame},
    {"busy_four_channels_stereo", true, busyFrame},
    {"quiet_tune", false, quietFrame},
    {"two_full_clock_tones", false, worstFrame},
};

// CPU time of this thread: the figure stays meaningful on a loaded machine.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

class PokeySpeedTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(PokeySpeedTest, RendersAndPrintsSpeed) {
    const auto& c = GetParam();
    constexpr int kSeconds = 60;
    constexpr std::int64_t kFrameCycles = 35568;  // a PAL frame: 312 lines of 114 cycles
    PokeySound sound(PokeySound::kPalClockHz, kRate, c.stereo);
    std::vector<Write> writes;
    writes.reserve(16);
    std::vector<std::int16_t> out(2 * 4096);
    std::int64_t frames = 0;
    double energy = 0.0;
    const int tvFrames = static_cast<int>(kSeconds * PokeySound::kPalClockHz / kFrameCycles);

    const double start = threadSeconds();
    for (int f = 0; f < tvFrames; ++f) {
        const std::int64_t cycle = f * kFrameCycles;
        writes.clear();
        c.frame(f, writes);
        for (std::size_t i = 0; i < writes.size(); ++i) {
            const auto at = cycle + 12 * static_cast<std::int64_t>(i);  // a few cycles apart
            sound.pokeyWrite(at, 0, writes[i].reg, writes[i].value);
            if (c.stereo) sound.pokeyWrite(at, 1, writes[i].reg, writes[i].value ^ 0x01);
        }
        const int n = sound.render(cycle + kFrameCycles, out.data(), 4096);
        frames += n;
        energy += std::abs(static_cast<double>(out[0])) + std::abs(static_cast<double>(out[1]));
    }
    const double seconds = threadSeconds() - start;

    const double audio = static_cast<double>(frames) / kRate;
    std::printf("[ figure ] %s: %.0fx real time (%.3f ms of CPU per second of sound)\n", c.name,
                audio / seconds, 1000.0 * seconds / audio);
    EXPECT_EQ(frames, static_cast<std::int64_t>(tvFrames) * kFrameCycles * 2 * kRate /
                          std::llround(PokeySound::kPalClockHz * 2));
    EXPECT_GT(energy, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Patterns, PokeySpeedTest, ::testing::ValuesIn(kSpeeds),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace nebrik::atari::test
