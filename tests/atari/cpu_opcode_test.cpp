// SPDX-License-Identifier: GPL-3.0-or-later
// Results and flags of what the functional test leaves out: the undocumented opcodes in all
// their addressing modes, the flags of decimal mode, and the jamming opcodes.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CpuRig.h"

namespace nebrik::atari::test {
namespace {

// Table-driven checks of single instructions, each run on a fresh CpuRig so that no register or
// memory byte carries over from one case to the next. A case puts its code at kCode, sets the
// registers by hand, takes one step and compares what the CPU left with the row's expected values.
// Three kinds of row exist: one operation through many addressing modes, one instruction with all
// its registers, and decimal arithmetic with only A and four flags. The last test differs in
// running a short program into a jam and out again.
constexpr std::uint8_t C = Cpu6502::kCarry, Z = Cpu6502::kZero, D = Cpu6502::kDecimal;
constexpr std::uint8_t V = Cpu6502::kOverflow, N = Cpu6502::kNegative, U = Cpu6502::kUnused;

// Values are compared as text so that a failed check shows both sides in hex, as in $0A, instead
// of as characters. The callers pass bytes, which need four chars with the terminator; snprintf
// would cut a longer value short at the end of the buffer.
std::string hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "$%02X", value);
    return text;
}

// ---- Every addressing mode of an operation reaches the same byte --------------------------

// With X = 4 and Y = 8, each mode's operand leads to $0084, so a mode that used the wrong index
// would miss it: the (zp,X) pointer sits at $24, the (zp),Y one at $30.
enum Mode { kZp, kZpX, kZpY, kAbs, kAbsX, kAbsY, kIndX, kIndY };
// The target lies in the zero page because the zp modes can reach nothing else; the absolute modes
// get there with a high byte of $00.
constexpr std::uint16_t kTarget = 0x0084;

// Absolute operands are low byte first. $80 + X and $7C + Y both make $84, without leaving the
// page, so the expected cycles include no page-crossing penalty. The indirect operands depend on
// pointers the test stores: $20 + X finds $0084 at $24, while $30 finds $007C, to which Y is
// added.
std::vector<std::uint8_t> operandFor(Mode mode) {
    switch (mode) {
        case kZp:
            return {0x84};
        case kZpX:
            return {0x80};
        case kZpY:
            return {0x7C};
        case kAbs:
            return {0x84, 0x00};
        case kAbsX:
            return {0x80, 0x00};
        case kAbsY:
            return {0x7C, 0x00};
        case kIndX:
            return {0x20};
        case kIndY:
            return {0x30};
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return {};
}

// Rows fill this by position, so the order a, x, p, m matters. Y is left out because the test
// fixes it at 8.
struct Registers {
    std::uint8_t a, x, p, m;  // m: the byte at the target
};

struct ModeCase {
    const char* what;
    std::vector<std::pair<Mode, std::uint8_t>> opcodes;
    // Read with the same index as `opcodes` and without a bounds check, so it must have at least
    // as many entries, in the same order.
    std::vector<int> cycles;  // per entry of `opcodes`
    Registers in, out;
};

TEST(CpuOpcodes, UndocumentedOpcodesWorkInEveryAddressingMode) {
    // The order of the modes here is the one `rmwCycles` follows; reorder both together.
    const std::vector<std::pair<Mode, std::uint8_t>> slo = {
        {kZp, 0x07},   {kZpX, 0x17},  {kAbs, 0x0F}, {kAbsX, 0x1F},
        {kAbsY, 0x1B}, {kIndX, 0x03}, {kIndY, 0x13}};
    const std::vector<int> rmwCycles = {5, 6, 6, 7, 7, 8, 8};
    // The read-modify-write ones share SLO's modes, each in its own column of opcodes.
    auto rmw = [&](std::uint8_t column) {
        // Works on a copy, so `slo` stays the base for the next call. Column $20 turns $07 into
        // $27, RLA zp; the highest sum, $1F + $E0, is $FF and still fits a byte.
        auto opcodes = slo;
        for (auto& entry : opcodes) entry.second = static_cast<std::uint8_t>(entry.second + column);
        return opcodes;
    };
    // Each row enters with X = 4, which the operands rely on. RRA shows why the order inside an
    // operation counts: $03 rotated right with C clear gives $01 and sets C, and the ADC then adds
    // that carry, $10 + $01 + 1 = $12.
    const ModeCase cases[] = {
        {"SLO: ASL, then ORA", rmw(0x00), rmwCycles, {0x10, 4, U, 0x81}, {0x12, 4, U | C, 0x02}},
        {"RLA: ROL, then AND",
         rmw(0x20),
         rmwCycles,
         {0xFE, 4, U | C, 0x81},
         {0x02, 4, U | C, 0x03}},
        {"SRE: LSR, then EOR",
         rmw(0x40),
         rmwCycles,
         {0x81, 4, U, 0x03},
         {0x80, 4, U | N | C, 0x01}},
        {"RRA: ROR, then ADC with ROR's carry",
         rmw(0x60),
         rmwCycles,
         {0x10, 4, U, 0x03},
         {0x12, 4, U, 0x01}},
        {"DCP: DEC, then CMP",
         rmw(0xC0),
         rmwCycles,
         {0x0F, 4, U, 0x10},
         {0x0F, 4, U | Z | C, 0x0F}},
        {"ISC: INC, then SBC",
         rmw(0xE0),
         rmwCycles,
         {0x30, 4, U | C, 0x0F},
         {0x20, 4, U | C, 0x10}},
        {"LAX: load A and X",
         {{kZp, 0xA7}, {kZpY, 0xB7}, {kAbs, 0xAF}, {kAbsY, 0xBF}, {kIndX, 0xA3}, {kIndY, 0xB3}},
         {3, 4, 4, 4, 6, 5},
         {0x00, 4, U, 0x85},
         {0x85, 0x85, U | N, 0x85}},
        {"SAX: store A & X, flags untouched",
         {{kZp, 0x87}, {kZpY, 0x97}, {kAbs, 0x8F}, {kIndX, 0x83}},
         {3, 4, 4, 6},
         {0x0C, 4, U | N, 0xFF},
         {0x0C, 4, U | N, 0x04}},
    };
    for (const ModeCase& c : cases) {
        for (std::size_t i = 0; i < c.opcodes.size(); ++i) {
            const auto [mode, opcode] = c.opcodes[i];
            SCOPED_TRACE(std::string(c.what) + ", opcode " + hex(opcode));
            auto rig = std::make_unique<CpuRig>();
            rig->memory[CpuRig::kCode] = opcode;
            rig->load(CpuRig::kCode + 1, operandFor(mode));
            // Both pointers are stored for every mode; the modes that do not use them never look
            // there.
            rig->load(0x24, {0x84, 0x00});
            rig->load(0x30, {0x7C, 0x00});
            rig->memory[kTarget] = c.in.m;
            rig->cpu.pc = CpuRig::kCode;
            rig->cpu.a = c.in.a;
            rig->cpu.x = c.in.x;
            rig->cpu.y = 8;
            rig->cpu.p = c.in.p;
            EXPECT_EQ(rig->step(), c.cycles[i]);
            EXPECT_EQ(hex(rig->cpu.a), hex(c.out.a));
            EXPECT_EQ(hex(rig->cpu.x), hex(c.out.x));
            EXPECT_EQ(hex(rig->cpu.p), hex(c.out.p));
            EXPECT_EQ(hex(rig->memory[kTarget]), hex(c.out.m));
        }
    }
}

// ---- One instruction, all registers --------------------------------------------------------

struct State {
    // Positional too, but in another order than Registers: here P comes last.
    std::uint8_t a, x, y, s, p;
};

struct InstructionCase {
    const char* what;
    std::vector<std::uint8_t> code;
    State in;
    State out;
    int cycles;
    // Zero means no memory check, so a row cannot test address $0000 itself.
    std::uint16_t address = 0;  // a byte the instruction reads or writes, if any
    std::uint8_t before = 0, after = 0;
};

TEST(CpuOpcodes, ImmediateAndUnstableUndocumentedOpcodes) {
    // SBX with A = $FF and X = $05 gives $05 - $06 = $FF: the borrow leaves C clear, and D has no
    // effect. The stores to $0384 have high byte $03, so the mask is $04 and $FF & $04 stores $04.
    // In the crossing row $0DF0 + $20 is $0E10, the value is $06 & $0E = $06, and the write goes
    // to $0610 instead.
    const InstructionCase cases[] = {
        {"ANC #$80: AND, C from bit 7",
         {0x0B, 0x80},
         {0xFF, 0, 0, 0xFF, U},
         {0x80, 0, 0, 0xFF, U | N | C},
         2},
        {"ANC #$FF ($2B) clears C",
         {0x2B, 0xFF},
         {0x7F, 0, 0, 0xFF, U | C},
         {0x7F, 0, 0, 0xFF, U},
         2},
        {"ALR #$03: AND, then LSR",
         {0x4B, 0x03},
         {0xFF, 0, 0, 0xFF, U},
         {0x01, 0, 0, 0xFF, U | C},
         2},
        {"ARR: C from bit 6, V from bit 6 ^ bit 5",
         {0x6B, 0xFF},
         {0x80, 0, 0, 0xFF, U},
         {0x40, 0, 0, 0xFF, U | V | C},
         2},
        {"ARR rotates the carry in",
         {0x6B, 0xFF},
         {0xFF, 0, 0, 0xFF, U | C},
         {0xFF, 0, 0, 0xFF, U | N | C},
         2},
        {"SBX: X = (A & X) - #, C as CMP",
         {0xCB, 0x10},
         {0xF0, 0x3C, 0, 0xFF, U},
         {0xF0, 0x20, 0, 0xFF, U | C},
         2},
        {"SBX borrows, ignoring D and the carry in",
         {0xCB, 0x06},
         {0xFF, 0x05, 0, 0xFF, U | D},
         {0xFF, 0xFF, 0, 0xFF, U | D | N},
         2},
        {"SBC #$01 ($EB) as $E9",
         {0xEB, 0x01},
         {0x10, 0, 0, 0xFF, U | C},
         {0x0F, 0, 0, 0xFF, U | C},
         2},
        {"ANE: (A | $EE) & X & #",
         {0x8B, 0xFF},
         {0x01, 0xFF, 0, 0xFF, U},
         {0xEF, 0xFF, 0, 0xFF, U | N},
         2},
        {"LXA: A = X = (A | $EE) & #",
         {0xAB, 0xFF},
         {0x00, 0x12, 0, 0xFF, U},
         {0xEE, 0xEE, 0, 0xFF, U | N},
         2},
        {"LXA #0 clears both whatever the constant",
         {0xAB, 0x00},
         {0xFF, 0x12, 0, 0xFF, U},
         {0x00, 0x00, 0, 0xFF, U | Z},
         2},
        {"LAS abs,Y: A = X = S = M & S",
         {0xBB, 0x80, 0x03},
         {0, 0, 4, 0xF0, U},
         {0x30, 0x30, 4, 0x30, U},
         4,
         0x0384,
         0x3F,
         0x3F},
        {"SHA abs,Y stores A & X & (high + 1)",
         {0x9F, 0x80, 0x03},
         {0xFF, 0xFF, 4, 0xFF, U},
         {0xFF, 0xFF, 4, 0xFF, U},
         5,
         0x0384,
         0x00,
         0x04},
        {"SHA (zp),Y",
         {0x93, 0x30},
         {0xFF, 0xFF, 4, 0xFF, U},
         {0xFF, 0xFF, 4, 0xFF, U},
         6,
         0x0384,
         0x00,
         0x04},
        {"SHX abs,Y stores X & (high + 1)",
         {0x9E, 0x80, 0x03},
         {0, 0xFF, 4, 0xFF, U},
         {0, 0xFF, 4, 0xFF, U},
         5,
         0x0384,
         0x00,
         0x04},
        {"SHY abs,X stores Y & (high + 1)",
         {0x9C, 0x80, 0x03},
         {0, 4, 0xFF, 0xFF, U},
         {0, 4, 0xFF, 0xFF, U},
         5,
         0x0384,
         0x00,
         0x04},
        {"TAS abs,Y: S = A & X, stores S & (high + 1)",
         {0x9B, 0x80, 0x03},
         {0xF7, 0x3F, 4, 0xFF, U},
         {0xF7, 0x3F, 4, 0x37, U},
         5,
         0x0384,
         0x00,
         0x04},
        // Crossing into page $0E, the stored $06 becomes the address's high byte.
        {"SHX across a page writes where its value points",
         {0x9E, 0xF0, 0x0D},
         {0, 0x06, 0x20, 0xFF, U},
         {0, 0x06, 0x20, 0xFF, U},
         5,
         0x0610,
         0x00,
         0x06},
    };
    for (const InstructionCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto rig = std::make_unique<CpuRig>();
        rig->load(CpuRig::kCode, c.code);
        // Pointer to $0380 for the (zp),Y row; with Y = 4 it leads to $0384, the same byte as the
        // absolute rows use.
        rig->load(0x30, {0x80, 0x03});
        if (c.address != 0) rig->memory[c.address] = c.before;
        rig->cpu.pc = CpuRig::kCode;
        rig->cpu.a = c.in.a;
        rig->cpu.x = c.in.x;
        rig->cpu.y = c.in.y;
        rig->cpu.s = c.in.s;
        rig->cpu.p = c.in.p;
        EXPECT_EQ(rig->step(), c.cycles);
        EXPECT_EQ(hex(rig->cpu.a), hex(c.out.a));
        EXPECT_EQ(hex(rig->cpu.x), hex(c.out.x));
        EXPECT_EQ(hex(rig->cpu.y), hex(c.out.y));
        EXPECT_EQ(hex(rig->cpu.s), hex(c.out.s));
        EXPECT_EQ(hex(rig->cpu.p), hex(c.out.p));
        if (c.address != 0) {
            EXPECT_EQ(hex(rig->memory[c.address]), hex(c.after));
        }
        // The code holds exactly one instruction, so its size is also how far PC must have moved.
        EXPECT_EQ(rig->cpu.pc, static_cast<std::uint16_t>(CpuRig::kCode + c.code.size()));
    }
}

// ---- Decimal mode ----------------------------------------------------------------------------

struct DecimalCase {
    std::uint8_t opcode;  // ADC #, SBC # or ARR #
    // `carry` must be 0 or 1: it is ORed straight into P, where C is bit 0.
    std::uint8_t a, operand, carry;
    std::uint8_t result, flags;  // flags: N, V, Z, C
};

// Runs `opcode operand` with D set and returns A and the N, V, Z and C flags it leaves.
std::pair<std::uint8_t, std::uint8_t> runDecimal(const DecimalCase& c) {
    auto rig = std::make_unique<CpuRig>();
    rig->load(CpuRig::kCode, {c.opcode, c.operand});
    rig->cpu.pc = CpuRig::kCode;
    rig->cpu.a = c.a;
    rig->cpu.p = U | D | c.carry;
    rig->step();
    // Masks out U and D, which the rows do not list.
    return {rig->cpu.a, rig->cpu.p & (N | V | Z | C)};
}

void expectDecimal(const DecimalCase& c) {
    const auto [result, flags] = runDecimal(c);
    // Names the inputs in any failure below, so it has to stand before the checks.
    SCOPED_TRACE(hex(c.opcode) + " A=" + hex(c.a) + " operand " + hex(c.operand) +
                 " C=" + std::to_string(c.carry));
    EXPECT_EQ(hex(result), hex(c.result));
    EXPECT_EQ(hex(flags), hex(c.flags));
}

// The NMOS results Visual 6502 gives (its 6502DecimalMode page): Z from the binary sum, N and V
// from the high nibble before the decimal adjustment, and for SBC every flag from the binary
// subtraction.
TEST(CpuOpcodes, DecimalModeFlagsAreTheNmosChips) {
    constexpr std::uint8_t kAdc = 0x69, kSbc = 0xE9;
    // Take $89 + $76 with carry 1. The binary sum is $100, whose low byte is zero, so Z is set
    // although the decimal result is $66. For SBC, $00 - $00 with C clear is $FF in binary, giving
    // N and no carry, while A becomes $99.
    const DecimalCase cases[] = {
        {kAdc, 0x00, 0x00, 0, 0x00, Z},     {kAdc, 0x79, 0x00, 1, 0x80, N | V},
        {kAdc, 0x24, 0x56, 0, 0x80, N | V}, {kAdc, 0x93, 0x82, 0, 0x75, V | C},
        {kAdc, 0x89, 0x76, 0, 0x65, C},     {kAdc, 0x89, 0x76, 1, 0x66, Z | C},
        {kAdc, 0x80, 0xF0, 0, 0xD0, V | C}, {kAdc, 0x80, 0xFA, 0, 0xE0, N | C},
        {kAdc, 0x2F, 0x4F, 0, 0x74, 0},     {kAdc, 0x6F, 0x00, 1, 0x76, 0},
        {kSbc, 0x00, 0x00, 0, 0x99, N},     {kSbc, 0x00, 0x00, 1, 0x00, Z | C},
        {kSbc, 0x00, 0x01, 1, 0x99, N},     {kSbc, 0x0A, 0x00, 1, 0x0A, C},
        {kSbc, 0x0B, 0x00, 0, 0x0A, C},     {kSbc, 0x9A, 0x00, 1, 0x9A, N | C},
        {kSbc, 0x9B, 0x00, 0, 0x9A, N | C},
    };
    for (const DecimalCase& c : cases) expectDecimal(c);
}

// ARR #$FF in decimal mode: N is the carry rotated in, V bit 6 of the AND's result XOR bit 7,
// and the nibbles are adjusted as an addition would (reference values from VICE).
TEST(CpuOpcodes, ArrAdjustsLikeAnAdditionInDecimalMode) {
    constexpr std::uint8_t kArr = 0x6B;
    // Take A = $55 with carry 1: the AND leaves $55, which rotates to $AA, so N is set and Z
    // clear. Both nibbles of $55 are 5 or more, so each is adjusted: the low one goes from $A to
    // 0, the high one likewise and sets C. A ends as $00 with Z still clear, as Z belongs to the
    // value before the adjustment.
    const DecimalCase cases[] = {
        {kArr, 0xFF, 0xFF, 1, 0x55, N | C},     {kArr, 0x00, 0xFF, 1, 0x80, N},
        {kArr, 0x55, 0xFF, 1, 0x00, N | V | C}, {kArr, 0xFE, 0xFF, 1, 0x55, N | C},
        {kArr, 0xF0, 0xFF, 1, 0x58, N | C},     {kArr, 0x0F, 0xFF, 1, 0x8D, N},
        {kArr, 0xFF, 0xFF, 0, 0xD5, C},         {kArr, 0x00, 0xFF, 0, 0x00, Z},
        {kArr, 0x55, 0xFF, 0, 0x80, V | C},     {kArr, 0xFE, 0xFF, 0, 0xD5, C},
        {kArr, 0xF0, 0xFF, 0, 0xD8, C},         {kArr, 0x0F, 0xFF, 0, 0x0D, 0},
    };
    for (const DecimalCase& c : cases) expectDecimal(c);
}

// ---- JAM -----------------------------------------------------------------------------------

TEST(CpuOpcodes, AJamStopsTheCpuUntilCleared) {
    auto rig = std::make_unique<CpuRig>();
    rig->load(CpuRig::kCode, {
                                 0xA9, 0x01,  // LDA #1
                                 0x92,        // JAM
                                 0xA9, 0x02,  // LDA #2
                             });
    rig->cpu.pc = CpuRig::kCode;

    // The target is far beyond what the program needs, so run() must give up early at the jam and
    // leave the clock where it stopped instead of moving it on to 1000.
    rig->cpu.run(1000);
    // An assertion, because the address and opcode below mean something only if the CPU has
    // jammed.
    ASSERT_TRUE(rig->cpu.jammed());
    EXPECT_EQ(rig->cpu.jammedAt(), 0x0202);
    EXPECT_EQ(rig->cpu.jamOpcode(), 0x92);
    // Still 1, so the second LDA has not run.
    EXPECT_EQ(rig->cpu.a, 0x01);
    const std::int64_t stoppedAt = rig->cpu.cycle;
    EXPECT_LT(stoppedAt, 10);

    // Neither a later target nor a single step may move the clock or PC while the jam lasts.
    rig->cpu.run(2000);
    rig->cpu.step();
    EXPECT_EQ(rig->cpu.cycle, stoppedAt);
    EXPECT_EQ(rig->cpu.pc, 0x0202);

    rig->cpu.clearJam();
    // PC stayed on the JAM opcode, so it is moved past it by hand; a step from $0202 would meet
    // the same opcode again.
    rig->cpu.pc = 0x0203;
    rig->cpu.step();
    EXPECT_FALSE(rig->cpu.jammed());
    EXPECT_EQ(rig->cpu.a, 0x02);
}

}  // namespace
}  // namespace nebrik::atari::test
