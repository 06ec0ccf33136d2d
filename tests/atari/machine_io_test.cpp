// SPDX-License-Identifier: GPL-3.0-or-later
// What the tune's code sees in the I/O area and where its writes go: register reads of an idle
// machine, POKEY's mirrors and the stereo chip, the console speaker and COVOX, and the state
// the machine powers on in.
#include <gtest/gtest.h>

#include "atari/MachineRig.h"

namespace nebrik::atari::test {
namespace {

// The fixture reads the address given at $80 and writes the value to AUDF1.
std::uint8_t peek(std::uint16_t address, const MachineSetup& setup) {
    MachineRig rig("peek", setup);
    rig.machine.ram()[0x80] = static_cast<std::uint8_t>(address & 0xFF);
    rig.machine.ram()[0x81] = static_cast<std::uint8_t>(address >> 8);
    rig.machine.runUntil(1000);
    EXPECT_TRUE(rig.machine.cpu().jammed());
    const auto values = rig.recorder.to(kAudf1);
    return values.size() == 1 ? values[0].value : 0xEE;
}

TEST(MachineIo, RegistersReadAsOnAnIdleMachine) {
    struct Case {
        const char* what;
        std::uint16_t address;
        MachineSetup setup;
        std::uint8_t value;
    };
    const MachineSetup pal{};
    const MachineSetup ntsc{.ntsc = true};
    const MachineSetup stereo{.stereo = true};
    const std::vector<Case> cases = {
        {"GTIA PAL flag on PAL", 0xD014, pal, 0x01},
        {"GTIA PAL flag on NTSC", 0xD014, ntsc, 0x0F},
        {"GTIA PAL flag through a mirror", 0xD0F4, ntsc, 0x0F},
        {"CONSOL, no key, speaker at rest", 0xD01F, pal, 0x07},
        {"TRIG0, no button", 0xD010, pal, 0x01},
        {"collision register", 0xD004, pal, 0x00},
        {"RANDOM from the port", 0xD20A, pal, 0x50},
        {"RANDOM of a mono tune through a mirror", 0xD21A, pal, 0x50},
        {"RANDOM of the second chip", 0xD21A, stereo, 0x51},
        {"IRQST, nothing pending", 0xD20E, pal, 0xFF},
        {"KBCODE", 0xD209, pal, 0xFF},
        {"SKSTAT", 0xD20F, pal, 0xFF},
        {"POT0", 0xD200, pal, 0xFF},
        {"NMIST, nothing pending", 0xD40F, pal, 0x1F},
        {"VCOUNT on line 0", 0xD40B, pal, 0x00},
        {"PIA PORTB", 0xD301, pal, 0xFF},
        {"COVOX area", 0xD600, pal, 0xFF},
        {"an empty stub page address", 0xD100, pal, 0xFF},
    };
    for (const Case& c : cases) EXPECT_EQ(peek(c.address, c.setup), c.value) << c.what;
}

TEST(MachineIo, WritesReachTheirChip) {
    struct Case {
        const char* what;
        std::uint16_t address;
        std::uint8_t value;
        MachineSetup setup;
        std::vector<PokeyWrite> pokey;  // cycles are checked apart
        std::vector<SoundEvent> events;
    };
    const MachineSetup pal{};
    const MachineSetup stereo{.stereo = true};
    const MachineSetup covox{.covoxAddress = 0xD600};
    const std::vector<Case> cases = {
        {"AUDC1", 0xD201, 0xAA, pal, {{0, 0, 1, 0xAA}}, {}},
        {"mirror of AUDCTL", 0xD2F8, 0x11, pal, {{0, 0, 8, 0x11}}, {}},
        {"second chip's AUDF1, mono tune", 0xD210, 0x42, pal, {{0, 0, 0, 0x42}}, {}},
        {"second chip's AUDF1, stereo tune", 0xD210, 0x42, stereo, {{0, 1, 0, 0x42}}, {}},
        {"second chip through a mirror", 0xD2B3, 0x07, stereo, {{0, 1, 3, 0x07}}, {}},
        {"speaker down", 0xD01F, 0x00, pal, {}, {{SoundEvent::kSpeaker, 0, 0, 0}}},
        {"speaker at rest: no change", 0xD01F, 0x08, pal, {}, {}},
        {"COVOX DAC 0", 0xD600, 0x80, covox, {}, {{SoundEvent::kCovox, 0, 0, 0x80}}},
        {"COVOX DAC 3", 0xD603, 0x7F, covox, {}, {{SoundEvent::kCovox, 0, 3, 0x7F}}},
        {"beyond COVOX", 0xD604, 0x7F, covox, {}, {}},
        {"COVOX address without COVOX", 0xD600, 0x80, pal, {}, {}},
        {"ANTIC colour register", 0xD018, 0x34, pal, {}, {}},
    };
    for (const Case& c : cases) {
        MachineRig rig("poke", c.setup);
        rig.machine.ram()[0x80] = static_cast<std::uint8_t>(c.address & 0xFF);
        rig.machine.ram()[0x81] = static_cast<std::uint8_t>(c.address >> 8);
        rig.machine.ram()[0x82] = c.value;
        rig.machine.runUntil(1000);
        // LDY #, LDA zp, STA (zp),Y: the write is the 11th cycle.
        constexpr std::int64_t kWriteCycle = 2 + 3 + 5;
        for (PokeyWrite& w : rig.recorder.writes) {
            EXPECT_EQ(w.cycle, kWriteCycle) << c.what;
            w.cycle = 0;
        }
        for (SoundEvent& e : rig.recorder.events) {
            EXPECT_EQ(e.cycle, kWriteCycle) << c.what;
            e.cycle = 0;
        }
        EXPECT_EQ(rig.recorder.writes, c.pokey) << c.what;
        EXPECT_EQ(rig.recorder.events, c.events) << c.what;
    }
}

// Cycles count on from where the machine was switched on again; registers, RAM and timers
// start afresh.
TEST(MachineIo, PowerOnStartsAfreshAtTheGivenCycle) {
    MachineRig rig("timer");
    rig.machine.ram()[0x81] = 3;
    rig.machine.ram()[0x85] = 1;
    rig.machine.runUntil(5000);
    ASSERT_FALSE(rig.recorder.to(kAudc4).empty());
    rig.machine.writePokey(0, kIrqen, 1);  // the run may have ended inside the handler
    ASSERT_TRUE(rig.machine.timerIrqsEnabled());

    const std::int64_t before = rig.machine.cycle();
    rig.machine.powerOn({.ntsc = true}, before);
    const Cpu6502& cpu = rig.machine.cpu();
    EXPECT_EQ(rig.machine.cycle(), before);
    EXPECT_EQ(rig.machine.cyclesSincePowerOn(), 0);
    EXPECT_EQ(rig.machine.linesPerFrame(), 262);
    EXPECT_DOUBLE_EQ(rig.machine.clockHz(), 1789772.5);
    EXPECT_FALSE(rig.machine.timerIrqsEnabled());
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(cpu.p, Cpu6502::kUnused | Cpu6502::kInterrupt);
    EXPECT_FALSE(cpu.jammed());
    EXPECT_EQ(rig.machine.ram()[0x2000], 0);
    EXPECT_EQ(rig.machine.ram()[0x81], 0);
}

// A jammed CPU lets time pass without running; the cycles keep counting.
TEST(MachineIo, IdleTimeLeavesTheCpuWhereItStopped) {
    MachineRig rig("peek");
    rig.machine.runUntil(1000);
    ASSERT_TRUE(rig.machine.cpu().jammed());
    const std::uint16_t pc = rig.machine.cpu().pc;
    rig.machine.idleUntil(50'000);
    EXPECT_EQ(rig.machine.cyclesSincePowerOn(), 50'000);
    EXPECT_EQ(rig.machine.cpu().pc, pc);
}

}  // namespace
}  // namespace nebrik::atari::test
