// SPDX-License-Identifier: GPL-3.0-or-later
// Cycle counts of every opcode, with and without page crossing, branch timing, and the cycle at
// which each access reaches the I/O area.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "CpuRig.h"

namespace nebrik::atari::test {
namespace {

// Cycles of each opcode when no index crosses a page, with P = $20: BPL, BVC, BCC and BNE are
// taken (3 cycles, their target in the same page), BMI, BVS, BCS and BEQ are not. 0 marks the
// opcodes that jam the CPU.
// clang-format off
constexpr std::array<int, 256> kCycles = {
//  x0 x1 x2 x3 x4 x5 x6 x7 x8 x9 xA xB xC xD xE xF
    7, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,  // 0x
    3, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 1x
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,  // 2x
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 3x
    6, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,  // 4x
    3, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 5x
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,  // 6x
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 7x
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // 8x
    3, 6, 0, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,  // 9x
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // Ax
    2, 5, 0, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,  // Bx
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // Cx
    3, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // Dx
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // Ex
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // Fx
};
// clang-format on

// The opcodes that take one cycle more when the index crosses a page: the reads through abs,X,
// abs,Y and (zp),Y (the undocumented NOPs, LAX and LAS among them) and the taken branches.
// Stores and read-modify-writes always spend that cycle, so theirs do not change.
constexpr std::array<std::uint8_t, 36> kPageCrossPenalty = {
    0x1D, 0x3D, 0x5D, 0x7D, 0xBD, 0xDD, 0xFD, 0xBC,              // abs,X
    0x1C, 0x3C, 0x5C, 0x7C, 0xDC, 0xFC,                          // NOP abs,X
    0x19, 0x39, 0x59, 0x79, 0xB9, 0xD9, 0xF9, 0xBE, 0xBF, 0xBB,  // abs,Y
    0x11, 0x31, 0x51, 0x71, 0xB1, 0xD1, 0xF1, 0xB3,              // (zp),Y
    0x10, 0x50, 0x90, 0xD0,                                      // taken branches
};

bool paysPageCross(std::uint8_t opcode) {
    return std::find(kPageCrossPenalty.begin(), kPageCrossPenalty.end(), opcode) !=
           kPageCrossPenalty.end();
}

// One opcode at $0200 followed by `operand`, with X = Y = `index` and the zero page pointer the
// operand names holding $02xx.
std::int64_t cyclesOf(std::uint8_t opcode, std::uint8_t operand, std::uint8_t index) {
    auto rig = std::make_unique<CpuRig>();
    rig->load(CpuRig::kCode, {opcode, operand, 0x02});
    rig->load(operand, {operand, 0x02});
    rig->cpu.pc = CpuRig::kCode;
    rig->cpu.p = Cpu6502::kUnused;
    rig->cpu.x = rig->cpu.y = index;
    const std::int64_t cycles = rig->step();
    EXPECT_EQ(rig->cpu.jammed(), kCycles[opcode] == 0);
    return cycles;
}

TEST(CpuTiming, EveryOpcodeTakesItsCyclesWithinAPage) {
    for (int opcode = 0; opcode < 256; ++opcode) {
        SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << opcode);
        const std::int64_t cycles = cyclesOf(static_cast<std::uint8_t>(opcode), 0x10, 0);
        if (kCycles[opcode] != 0) {
            EXPECT_EQ(cycles, kCycles[opcode]);
        }
    }
}

TEST(CpuTiming, IndexedReadsAndTakenBranchesPayForCrossingAPage) {
    // Operand $F0 $02 with X = Y = $FF: $02F0 indexed lands in page 3, the branches' offset -16
    // leaves page 2 backwards.
    for (int opcode = 0; opcode < 256; ++opcode) {
        if (kCycles[opcode] == 0) continue;
        SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << opcode);
        const auto code = static_cast<std::uint8_t>(opcode);
        EXPECT_EQ(cyclesOf(code, 0xF0, 0xFF), kCycles[opcode] + (paysPageCross(code) ? 1 : 0));
    }
}

struct BranchCase {
    const char* what;
    std::uint16_t at;
    std::uint8_t opcode;
    std::uint8_t offset;
    int cycles;
    std::uint16_t landsAt;
};

TEST(CpuTiming, BranchesCountFromTheNextInstruction) {
    constexpr std::uint8_t kBne = 0xD0, kBeq = 0xF0;  // Z is clear
    const BranchCase cases[] = {
        {"not taken", 0x0200, kBeq, 0x10, 2, 0x0202},
        {"taken forwards", 0x0200, kBne, 0x10, 3, 0x0212},
        {"taken backwards", 0x0240, kBne, 0xF0, 3, 0x0232},
        {"forwards into the next page", 0x02F0, kBne, 0x20, 4, 0x0312},
        {"backwards into the previous page", 0x0200, kBne, 0xF0, 4, 0x01F2},
        // The branch's own page is not the one that counts: PC already points past it.
        {"from a page's end to the next instruction", 0x02FE, kBne, 0x00, 3, 0x0300},
        {"from a page's start back over its end", 0x02FE, kBne, 0xFE, 4, 0x02FE},
    };
    for (const BranchCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto rig = std::make_unique<CpuRig>();
        rig->load(c.at, {c.opcode, c.offset});
        rig->cpu.pc = c.at;
        rig->cpu.p = Cpu6502::kUnused;
        EXPECT_EQ(rig->step(), c.cycles);
        EXPECT_EQ(rig->cpu.pc, c.landsAt);
    }
}

struct IoCase {
    const char* what;
    std::vector<std::uint8_t> code;
    std::uint8_t index;            // X and Y
    std::vector<IoAccess> access;  // cycles counted from the instruction's first
    int cycles;
};

TEST(CpuTiming, IoAccessesHappenInTheirCycle) {
    constexpr bool R = false, W = true;
    // The I/O area reads $5A; A holds $77; the zero page pointer at $80 holds $D200.
    const IoCase cases[] = {
        {"LDA abs", {0xAD, 0x0A, 0xD2}, 0, {{3, 0xD20A, 0x5A, R}}, 4},
        {"LDA abs,X", {0xBD, 0x09, 0xD2}, 1, {{3, 0xD20A, 0x5A, R}}, 4},
        {"LDA abs,X across a page (no dummy read passed on)",
         {0xBD, 0xF0, 0xD1},
         0x20,
         {{4, 0xD210, 0x5A, R}},
         5},
        {"LDA (zp),Y", {0xB1, 0x80}, 1, {{4, 0xD201, 0x5A, R}}, 5},
        {"BIT abs", {0x2C, 0x1F, 0xD0}, 0, {{3, 0xD01F, 0x5A, R}}, 4},
        {"NOP abs reads", {0x0C, 0x0A, 0xD2}, 0, {{3, 0xD20A, 0x5A, R}}, 4},
        {"STA abs", {0x8D, 0x00, 0xD2}, 0, {{3, 0xD200, 0x77, W}}, 4},
        {"STA abs,X", {0x9D, 0x00, 0xD2}, 0, {{4, 0xD200, 0x77, W}}, 5},
        {"STA (zp),Y", {0x91, 0x80}, 1, {{5, 0xD201, 0x77, W}}, 6},
        {"STA (zp,X)", {0x81, 0x80}, 0, {{5, 0xD200, 0x77, W}}, 6},
        {"INC abs writes the old value, then the new",
         {0xEE, 0x0A, 0xD4},
         0,
         {{3, 0xD40A, 0x5A, R}, {4, 0xD40A, 0x5A, W}, {5, 0xD40A, 0x5B, W}},
         6},
        {"ASL abs,X",
         {0x1E, 0x0A, 0xD4},
         0,
         {{4, 0xD40A, 0x5A, R}, {5, 0xD40A, 0x5A, W}, {6, 0xD40A, 0xB4, W}},
         7},
        {"DCP abs",
         {0xCF, 0x0A, 0xD4},
         0,
         {{3, 0xD40A, 0x5A, R}, {4, 0xD40A, 0x5A, W}, {5, 0xD40A, 0x59, W}},
         6},
        {"INC just below the I/O area stays in RAM", {0xEE, 0xFF, 0xCF}, 0, {}, 6},
        {"INC just above it too", {0xEE, 0x00, 0xD8}, 0, {}, 6},
    };
    constexpr std::int64_t kStart = 1000;
    for (const IoCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto rig = std::make_unique<CpuRig>();
        rig->load(CpuRig::kCode, c.code);
        rig->load(0x80, {0x00, 0xD2});
        rig->io.readValue = 0x5A;
        rig->cpu.pc = CpuRig::kCode;
        rig->cpu.a = 0x77;
        rig->cpu.x = rig->cpu.y = c.index;
        rig->cpu.cycle = kStart;
        EXPECT_EQ(rig->step(), c.cycles);
        std::vector<IoAccess> expected = c.access;
        for (IoAccess& access : expected) access.cycle += kStart;
        EXPECT_EQ(rig->io.accesses, expected);
    }
}

TEST(CpuTiming, AChipThatHoldsTheCpuDelaysWhatFollows) {
    auto rig = std::make_unique<CpuRig>();
    rig->load(CpuRig::kCode, {
                                 0x8D, 0x0A, 0xD4,  // STA $D40A (WSYNC)
                                 0xAD, 0x0B, 0xD4,  // LDA $D40B
                             });
    rig->cpu.pc = CpuRig::kCode;
    rig->io.stallAddress = 0xD40A;
    rig->io.stallUntil = 50;

    rig->cpu.step();
    EXPECT_EQ(rig->cpu.cycle, 50);  // the next instruction starts when the chip lets go
    rig->cpu.step();
    EXPECT_EQ(rig->cpu.cycle, 54);
    const std::vector<IoAccess> expected = {{3, 0xD40A, 0x00, true}, {53, 0xD40B, 0x00, false}};
    EXPECT_EQ(rig->io.accesses, expected);
}

TEST(CpuTiming, RunStopsAtTheFirstInstructionBoundaryAtOrPastItsTarget) {
    auto rig = std::make_unique<CpuRig>();
    std::fill(rig->memory.begin() + CpuRig::kCode, rig->memory.begin() + 0x0300, 0xAD);  // LDA abs
    rig->cpu.pc = CpuRig::kCode;
    rig->cpu.run(10);  // LDA $ADAD three times: 4 cycles each
    EXPECT_EQ(rig->cpu.cycle, 12);
    rig->cpu.run(12);
    EXPECT_EQ(rig->cpu.cycle, 12);
}

}  // namespace
}  // namespace nebrik::atari::test
