// SPDX-License-Identifier: GPL-3.0-or-later
// IRQ, NMI and BRK: when an interrupt is taken relative to the cycle its line became active,
// what the entry pushes, and how the lines behave (IRQ by level, NMI by edge).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "CpuRig.h"

namespace nebrik::atari::test {
namespace {

constexpr std::uint8_t C = Cpu6502::kCarry, I = Cpu6502::kInterrupt, B = Cpu6502::kBreak;
constexpr std::uint8_t U = Cpu6502::kUnused;
constexpr std::uint8_t kNop = 0xEA, kRti = 0x40;
constexpr std::uint16_t kIrqHandler = 0x0400, kNmiHandler = 0x0480;
constexpr std::uint16_t kSpareNop = 0x04F0;
constexpr int kNone = -1;

// NOPs everywhere code may run, the handlers at $0400 (IRQ, BRK) and $0480 (NMI).
std::unique_ptr<CpuRig> nopMachine() {
    auto rig = std::make_unique<CpuRig>();
    std::fill(rig->memory.begin() + 0x0200, rig->memory.begin() + 0x0500, kNop);
    rig->setVector(0xFFFE, kIrqHandler);
    rig->setVector(0xFFFA, kNmiHandler);
    return rig;
}

// Bytes the code will pull, first pulled first.
void preparePulls(CpuRig& rig, const std::vector<std::uint8_t>& bytes) {
    rig.cpu.s = static_cast<std::uint8_t>(0xFF - bytes.size());
    rig.load(static_cast<std::uint16_t>(0x0100 + rig.cpu.s + 1), bytes);
}

struct LatencyCase {
    const char* what;
    std::uint16_t at;
    std::vector<std::uint8_t> code;  // the instruction under test, NOPs after it
    std::uint8_t p;
    std::vector<std::uint8_t> pulls;
    int irqAt, nmiAt;  // cycles after the instruction's first, or kNone
    std::uint16_t handler;
    int handlerStarts;  // cycles after the instruction's first
};

// Runs the case and returns the cycle, counted from the instruction's first, at which PC first
// reaches the expected handler. A line raised as the instruction starts is raised before it
// runs; a later one is dated back after it ran, as a machine that runs to instruction
// boundaries does.
std::int64_t handlerStart(const LatencyCase& c) {
    auto rig = nopMachine();
    rig->load(c.at, c.code);
    preparePulls(*rig, c.pulls);
    rig->cpu.pc = kSpareNop;
    rig->cpu.step();  // the first instruction after power-on never sees an interrupt
    rig->cpu.pc = c.at;
    rig->cpu.p = c.p;
    const std::int64_t start = rig->cpu.cycle;
    if (c.irqAt == 0) rig->cpu.setIrqLine(true);
    if (c.nmiAt == 0) rig->cpu.requestNmi();
    rig->cpu.step();
    if (c.irqAt > 0) rig->cpu.setIrqLine(true, start + c.irqAt);
    if (c.nmiAt > 0) rig->cpu.requestNmi(start + c.nmiAt);
    for (int i = 0; i < 10 && rig->cpu.pc != c.handler; ++i) rig->cpu.step();
    return rig->cpu.pc == c.handler ? rig->cpu.cycle - start : -1;
}

TEST(CpuInterrupts, EntryFollowsThePollBeforeEachInstructionsLastCycle) {
    // A NOP takes 2 cycles, an entry 7.
    const LatencyCase cases[] = {
        {"NOP, IRQ as it starts", 0x0200, {kNop}, U, {}, 0, kNone, kIrqHandler, 2 + 7},
        {"NOP, IRQ in its last cycle: one more instruction",
         0x0200,
         {kNop},
         U,
         {},
         1,
         kNone,
         kIrqHandler,
         2 + 2 + 7},
        {"LDA abs, IRQ in its third cycle",
         0x0200,
         {0xAD, 0x00, 0x03},
         U,
         {},
         2,
         kNone,
         kIrqHandler,
         4 + 7},
        {"LDA abs, IRQ in its last cycle",
         0x0200,
         {0xAD, 0x00, 0x03},
         U,
         {},
         3,
         kNone,
         kIrqHandler,
         4 + 2 + 7},
        {"taken branch in its page, IRQ as it starts",
         0x0200,
         {0xD0, 0x00},
         U,
         {},
         0,
         kNone,
         kIrqHandler,
         3 + 7},
        {"taken branch in its page polls a cycle early",
         0x0200,
         {0xD0, 0x00},
         U,
         {},
         1,
         kNone,
         kIrqHandler,
         3 + 2 + 7},
        {"taken branch across a page polls as usual",
         0x02FC,
         {0xD0, 0x02},
         U,
         {},
         2,
         kNone,
         kIrqHandler,
         4 + 7},
        {"CLI: the IRQ waits one instruction more",
         0x0200,
         {0x58},
         U | I,
         {},
         0,
         kNone,
         kIrqHandler,
         2 + 2 + 7},
        {"SEI: the IRQ raised as it starts is still taken",
         0x0200,
         {0x78},
         U,
         {},
         0,
         kNone,
         kIrqHandler,
         2 + 7},
        {"PLP clearing I: the IRQ waits one instruction more",
         0x0200,
         {0x28},
         U | I,
         {U},
         0,
         kNone,
         kIrqHandler,
         4 + 2 + 7},
        {"RTI clearing I: the IRQ follows at once",
         0x0200,
         {kRti},
         U | I,
         {U, 0x10, 0x02},
         0,
         kNone,
         kIrqHandler,
         6 + 7},
        {"NMI as an instruction starts, I set",
         0x0200,
         {kNop},
         U | I,
         {},
         kNone,
         0,
         kNmiHandler,
         2 + 7},
        {"NMI in the last cycle", 0x0200, {kNop}, U, {}, kNone, 1, kNmiHandler, 2 + 2 + 7},
        {"NMI before IRQ", 0x0200, {kNop}, U, {}, 0, 0, kNmiHandler, 2 + 7},
        {"an NMI during an IRQ entry waits for the handler's first instruction",
         0x0200,
         {kNop},
         U,
         {},
         0,
         4,
         kNmiHandler,
         2 + 7 + 2 + 7},
    };
    for (const LatencyCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(handlerStart(c), c.handlerStarts);
    }
}

struct EntryCase {
    const char* what;
    std::vector<std::uint8_t> code;  // at $0200
    std::uint8_t p;
    bool irq, nmi;
    int steps;
    std::array<std::uint8_t, 3> pushed;  // $01FF, $01FE, $01FD
    std::uint16_t pc;
    std::uint8_t pAfter;
};

TEST(CpuInterrupts, EntriesPushReturnAddressAndStatus) {
    const EntryCase cases[] = {
        {"BRK skips its padding byte and pushes B",
         {0x00, 0xFF},
         U | C,
         false,
         false,
         1,
         {0x02, 0x02, U | B | C},
         kIrqHandler,
         U | I | C},
        {"IRQ pushes B clear",
         {kNop},
         U | C,
         true,
         false,
         2,
         {0x02, 0x01, U | C},
         kIrqHandler,
         U | I | C},
        {"NMI pushes B clear",
         {kNop},
         U | C,
         false,
         true,
         2,
         {0x02, 0x01, U | C},
         kNmiHandler,
         U | I | C},
        {"PHP pushes B and bit 5", {0x08}, C, false, false, 1, {U | B | C, 0, 0}, 0x0201, U | C},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto rig = nopMachine();
        rig->load(CpuRig::kCode, c.code);
        rig->cpu.pc = CpuRig::kCode;
        rig->cpu.p = c.p;
        rig->cpu.setIrqLine(c.irq);
        if (c.nmi) rig->cpu.requestNmi();
        for (int i = 0; i < c.steps; ++i) rig->cpu.step();
        EXPECT_EQ(rig->memory[0x01FF], c.pushed[0]);
        EXPECT_EQ(rig->memory[0x01FE], c.pushed[1]);
        EXPECT_EQ(rig->memory[0x01FD], c.pushed[2]);
        EXPECT_EQ(rig->cpu.pc, c.pc);
        EXPECT_EQ(rig->cpu.p, c.pAfter);
    }
}

// The handlers are a lone RTI: a held IRQ line comes straight back, an NMI request does not.
TEST(CpuInterrupts, IrqIsALevelAndNmiAnEdge) {
    struct Case {
        const char* what;
        bool irq;
        std::uint16_t handler;
        std::uint16_t afterReturn;  // PC one step after the RTI's
    };
    const Case cases[] = {
        {"IRQ held", true, kIrqHandler, kIrqHandler},
        {"one NMI", false, kNmiHandler, 0x0202},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto rig = nopMachine();
        rig->memory[c.handler] = kRti;
        rig->cpu.pc = CpuRig::kCode;
        rig->cpu.p = U;
        if (c.irq) rig->cpu.setIrqLine(true);
        if (!c.irq) rig->cpu.requestNmi();
        rig->cpu.step();  // NOP
        rig->cpu.step();  // entry
        EXPECT_EQ(rig->cpu.pc, c.handler);
        rig->cpu.step();  // RTI
        EXPECT_EQ(rig->cpu.pc, 0x0201);
        rig->cpu.step();
        EXPECT_EQ(rig->cpu.pc, c.afterReturn);
    }
}

TEST(CpuInterrupts, ALineDroppedBeforeThePollIsNotTaken) {
    auto rig = nopMachine();
    rig->cpu.pc = CpuRig::kCode;
    rig->cpu.p = U;
    rig->cpu.setIrqLine(true);
    rig->cpu.setIrqLine(false);
    rig->cpu.run(100);
    EXPECT_GE(rig->cpu.pc, CpuRig::kCode + 50);
    EXPECT_LT(rig->cpu.pc, kIrqHandler);
}

// A machine that starts afresh sets the clock back: what the CPU remembers of the CLI it ran
// late in the previous run must not keep I in force.
TEST(CpuInterrupts, SettingTheClockBackStartsThePollAfresh) {
    auto rig = nopMachine();
    rig->memory[CpuRig::kCode] = 0x58;  // CLI
    rig->cpu.pc = CpuRig::kCode;
    rig->cpu.cycle = 1'000'000;
    rig->cpu.step();

    rig->cpu.cycle = 0;
    rig->cpu.pc = 0x0210;
    rig->cpu.p = U;
    rig->cpu.setIrqLine(true);
    rig->cpu.step();  // the first instruction runs, as after power-on
    rig->cpu.step();
    EXPECT_EQ(rig->cpu.pc, kIrqHandler);
    EXPECT_EQ(rig->cpu.cycle, 2 + 7);
}

}  // namespace
}  // namespace nebrik::atari::test
