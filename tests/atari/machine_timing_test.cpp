// SPDX-License-Identifier: GPL-3.0-or-later
// The machine's sense of time: POKEY's divider periods, the refresh cycles the CPU loses, the
// cycle WSYNC lets the CPU go on, VCOUNT through whole frames and the period of timer IRQs,
// measured with our own fixture programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "atari/MachineRig.h"
#include "decoder/atari/PokeyTiming.h"

namespace nebrik::atari::test {
namespace {

constexpr int kLine = AtariMachine::kCyclesPerLine;

TEST(MachineTiming, DividerPeriodsFollowAudctl) {
    struct Case {
        const char* what;
        int channel;
        pokey::Audf audf;
        std::uint8_t audctl;
        std::int64_t cycles;
    };
    const std::vector<Case> cases = {
        {"64 kHz, AUDF 0", 0, {0, 0, 0, 0}, 0x00, 28},
        {"64 kHz, AUDF 255", 3, {0, 0, 0, 255}, 0x00, 256 * 28},
        {"15 kHz", 1, {0, 9, 0, 0}, 0x01, 10 * 114},
        {"channel 1 at the machine clock", 0, {100, 0, 0, 0}, 0x40, 104},
        {"channel 3 at the machine clock", 2, {0, 0, 0, 0}, 0x20, 4},
        {"channel 2 cannot count the machine clock", 1, {0, 5, 0, 0}, 0x60, 6 * 28},
        {"1+2 joined at 64 kHz", 1, {0x34, 0x12, 0, 0}, 0x10, (0x1234 + 1) * 28},
        {"1+2 joined at 15 kHz", 1, {0xFF, 0x00, 0, 0}, 0x11, 256 * 114},
        {"1+2 joined at the machine clock", 1, {0x34, 0x12, 0, 0}, 0x50, 0x1234 + 7},
        {"3+4 joined at the machine clock", 3, {0, 0, 0x10, 0x01}, 0x28, 0x110 + 7},
        {"low channel of a joined pair keeps its own period", 0, {9, 1, 0, 0}, 0x10, 10 * 28},
        {"joining 3+4 leaves 1+2 alone", 1, {7, 3, 0, 0}, 0x08, 4 * 28},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pokey::dividerPeriodCycles(c.channel, c.audf, c.audctl), c.cycles) << c.what;
    }
}

// The CPU loses line cycles 25, 29, ..., 57 to refresh and gets the other 105.
TEST(MachineTiming, RefreshTakesNineFixedCyclesOfEveryLine) {
    std::set<std::int64_t> cpuCycles;
    for (std::int64_t k = 0; k < 3 * AtariMachine::kCpuCyclesPerLine; ++k) {
        const std::int64_t machineCycle = AtariMachine::machineCycleOf(k);
        EXPECT_EQ(AtariMachine::cpuCyclesBefore(machineCycle), k);
        cpuCycles.insert(machineCycle);
    }
    for (std::int64_t m = 0; m < 3 * kLine; ++m) {
        const int position = static_cast<int>(m % kLine);
        const bool refresh = position >= 25 && position <= 57 && (position - 25) % 4 == 0;
        EXPECT_EQ(cpuCycles.count(m) == 0, refresh) << "line cycle " << position;
        if (refresh) {  // the CPU's next cycle comes after the refresh
            EXPECT_EQ(AtariMachine::machineCycleOf(AtariMachine::cpuCyclesBefore(m)), m + 1);
        }
    }
}

// WSYNC written at any point of a line lets the CPU go on at line cycle 107, seven cycles
// before the next line; a write at 107 or later waits for the next line's 107. The write after
// WSYNC is the fourth cycle of its instruction, so it lands on 110.
TEST(MachineTiming, WsyncReleasesTheCpuSevenCyclesBeforeTheNextLine) {
    bool sameLine = false;
    bool nextLine = false;
    for (int delay = 1; delay <= 60; ++delay) {
        MachineRig rig("wsync");
        rig.machine.ram()[0x80] = static_cast<std::uint8_t>(delay);
        rig.machine.runUntil(10 * kLine);
        const auto marks = rig.recorder.to(kAudf2);
        const auto after = rig.recorder.to(kAudf1);
        ASSERT_EQ(marks.size(), 1u);
        ASSERT_EQ(after.size(), 1u);
        // STA WSYNC writes 4 CPU cycles after the marking STA.
        const std::int64_t wsyncWrite =
            AtariMachine::machineCycleOf(AtariMachine::cpuCyclesBefore(marks[0].cycle) + 4);
        std::int64_t line = wsyncWrite / kLine;
        if (wsyncWrite % kLine >= 107) {
            ++line;
            nextLine = true;
        } else {
            sameLine = true;
        }
        EXPECT_EQ(after[0].cycle, line * kLine + 110) << "delay " << delay;
    }
    EXPECT_TRUE(sameLine && nextLine) << "the delays should cover a whole line";
}

// A read once a line near its end: each value is the line of the read, halved, counted from
// the frame's first line.
TEST(MachineTiming, VcountIsTheLineOfTheFrameHalved) {
    struct Case {
        bool ntsc;
        int lines;
    };
    for (const Case c : {Case{false, 312}, Case{true, 262}}) {
        MachineRig rig("vcount", {.ntsc = c.ntsc});
        rig.machine.runUntil(std::int64_t{2} * c.lines * kLine + 5 * kLine);
        const auto reads = rig.recorder.to(kAudf1);
        ASSERT_GT(reads.size(), 2u * c.lines);
        int highest = 0;
        int wraps = 0;
        for (std::size_t i = 0; i < reads.size(); ++i) {
            // LDA VCOUNT reads 4 cycles before STA AUDF1 writes, never across refresh here.
            const std::int64_t line = (reads[i].cycle - 4) / kLine % c.lines;
            ASSERT_EQ(reads[i].value, line / 2) << "write " << i << " at " << reads[i].cycle;
            highest = std::max<int>(highest, reads[i].value);
            if (i > 0 && reads[i].value < reads[i - 1].value) ++wraps;
        }
        EXPECT_EQ(highest, c.lines / 2 - 1) << (c.ntsc ? "NTSC" : "PAL");
        EXPECT_EQ(wraps, 2) << (c.ntsc ? "NTSC" : "PAL");
    }
}

// The IRQ handler of the fixture marks each IRQ; the marks come one divider period apart. The
// CPU takes an IRQ only between instructions, so single gaps vary by a few cycles, but over
// many IRQs the period shows exactly.
TEST(MachineTiming, TimerIrqsComeEveryDividerPeriod) {
    struct Case {
        const char* what;
        std::uint8_t audctl;
        pokey::Audf audf;
        std::uint8_t irqMask;
        std::int64_t period;
    };
    const std::vector<Case> cases = {
        {"timer 1 at 64 kHz", 0x00, {9, 0, 0, 0}, 0x01, 10 * 28},
        {"timer 1 at 15 kHz", 0x01, {2, 0, 0, 0}, 0x01, 3 * 114},
        {"timer 1 at the machine clock", 0x40, {200, 0, 0, 0}, 0x01, 204},
        {"timer 2 at 64 kHz", 0x00, {0, 4, 0, 0}, 0x02, 5 * 28},
        {"timer 4 at 64 kHz", 0x00, {0, 0, 0, 20}, 0x04, 21 * 28},
        {"timer 4 of 3+4 joined at the machine clock", 0x28, {0, 0, 0x10, 0x01}, 0x04, 0x117},
        {"timer 2 of 1+2 joined at 15 kHz", 0x11, {3, 0, 0, 0}, 0x02, 4 * 114},
    };
    constexpr int kIrqs = 64;
    constexpr std::int64_t kJitter = 12;
    for (const Case& c : cases) {
        MachineRig rig("timer");
        Memory& ram = rig.machine.ram();
        ram[0x80] = c.audctl;
        std::copy(c.audf.begin(), c.audf.end(), ram.begin() + 0x81);
        ram[0x85] = c.irqMask;
        rig.machine.runUntil(c.period * (kIrqs + 2) + 200);
        const auto marks = rig.recorder.to(kAudc4);
        ASSERT_GE(marks.size(), std::size_t{kIrqs}) << c.what;
        for (std::size_t i = 1; i < marks.size(); ++i) {
            EXPECT_LE(std::abs(marks[i].cycle - marks[i - 1].cycle - c.period), kJitter)
                << c.what << ", IRQ " << i;
        }
        const std::int64_t span = marks[kIrqs - 1].cycle - marks[0].cycle;
        EXPECT_LE(std::abs(span - (kIrqs - 1) * c.period), kJitter) << c.what;
    }
}

// Without IRQEN the timers run silently: nothing reaches the CPU, IRQST reads no IRQ.
TEST(MachineTiming, DisabledTimersRaiseNoIrq) {
    MachineRig rig("timer");
    rig.machine.ram()[0x81] = 0;  // the fastest timer 1, but IRQEN stays 0
    rig.machine.runUntil(100 * kLine);
    EXPECT_TRUE(rig.recorder.to(kAudc4).empty());
    EXPECT_FALSE(rig.machine.timerIrqsEnabled());
}

}  // namespace
}  // namespace nebrik::atari::test
