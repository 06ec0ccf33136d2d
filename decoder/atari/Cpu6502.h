// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An NMOS 6502 as the Atari 8-bit computers have it: every opcode (the stable undocumented ones
// as the chip does them, the jamming ones stop the CPU), exact cycle counts, decimal mode, IRQ
// and NMI. Plain C++; no Qt. One machine per thread: nothing here is shared.
//
// Memory is a flat 64 KiB array the machine owns; only the I/O area $D000-$D7FF goes through
// the IoBus, so the common path is a plain array access. The CPU keeps time in `cycle`: each bus
// cycle adds one, and an I/O write may move it on (WSYNC holds the CPU to a line's end). The
// machine maps these CPU cycles to its own clock (which also counts the refresh cycles).
#include <array>
#include <cstdint>
#include <limits>

namespace nebrik::atari {

// The chips behind $D000-$D7FF. Called at the cycle of the access (`cpu.cycle` holds it). A
// callee may move `cpu.cycle` on to E (WSYNC): E is then the CPU's next bus cycle (otherwise
// that is the access's cycle + 1). Only `cycle` is current during a call: the
// other registers are written back when run() returns. Read-modify-write instructions write twice
// (the old value, then the new one, on consecutive cycles); the chip's dummy reads are counted
// but not passed on: the registers a SAP tune uses have no side effects on reads.
class IoBus {
public:
    virtual ~IoBus() = default;
    virtual std::uint8_t ioRead(std::uint16_t address) = 0;
    virtual void ioWrite(std::uint16_t address, std::uint8_t value) = 0;
};

using Memory = std::array<std::uint8_t, 0x10000>;

class Cpu6502 {
public:
    enum Flag : std::uint8_t {
        kCarry = 0x01,
        kZero = 0x02,
        kInterrupt = 0x04,
        kDecimal = 0x08,
        kBreak = 0x10,
        kUnused = 0x20,
        kOverflow = 0x40,
        kNegative = 0x80,
    };
    static constexpr std::uint16_t kIoFirst = 0xD000;
    static constexpr std::uint16_t kIoLast = 0xD7FF;

    Cpu6502(Memory& memory, IoBus& io) : memory_(memory), io_(io) {}

    std::uint8_t a = 0, x = 0, y = 0, s = 0xFF, p = kUnused | kInterrupt;
    std::uint16_t pc = 0;
    std::int64_t cycle = 0;  // CPU bus cycles (the machine converts them to its clock)

    // Runs whole instructions (and interrupt entries) until `cycle` reaches `untilCycle` or the
    // CPU jams. The last instruction may end a few cycles past `untilCycle`.
    void run(std::int64_t untilCycle);
    // Runs exactly one instruction, or one interrupt entry when one is due.
    void step();

    // The IRQ line is level-triggered: held while `asserted`; taken between instructions while
    // the I flag is clear. An NMI is edge-triggered: one request, one entry.
    //
    // Latency as on the chip: an instruction polls the lines before its last cycle, so a line
    // that became active at cycle c is taken after the first instruction whose second-to-last
    // cycle is c or later; raised between instructions, one more instruction runs first. A taken
    // branch that stays in its page polls a cycle earlier; CLI, SEI and PLP change I after their
    // poll (the new I rules from the next instruction on), RTI before it. The first instruction
    // of a handler always runs before the next interrupt entry. Without `atCycle` the line
    // changes at `cycle`; with it the caller may date the edge back into the instruction that
    // just ran (run() stops only between instructions). Setting `cycle` back (a restart)
    // makes the next instruction run as the first after power-on.
    void setIrqLine(bool asserted) { setIrqLine(asserted, cycle); }
    void setIrqLine(bool asserted, std::int64_t atCycle) {
        if (asserted) irqSince_ = irqLine_ && irqSince_ < atCycle ? irqSince_ : atCycle;
        irqLine_ = asserted;
    }
    void requestNmi() { requestNmi(cycle); }
    void requestNmi(std::int64_t atCycle) {
        if (!nmiPending_ || atCycle < nmiAt_) nmiAt_ = atCycle;
        nmiPending_ = true;
    }

    // A JAM (KIL) opcode stops the CPU for good, as on the chip; `jammedAt` is its address.
    bool jammed() const { return jammed_; }
    std::uint16_t jammedAt() const { return jammedAt_; }
    std::uint8_t jamOpcode() const { return jamOpcode_; }
    void clearJam() { jammed_ = false; }

private:
    struct Exec;  // runs instructions on copies of the registers (Cpu6502.cpp)

    Memory& memory_;
    IoBus& io_;
    bool irqLine_ = false;
    bool nmiPending_ = false;
    std::int64_t irqSince_ = 0;  // when the IRQ line became active
    std::int64_t nmiAt_ = 0;     // when the pending NMI was requested
    // The poll bookkeeping between run() calls: where the last instruction (or interrupt entry)
    // ended, and the ends of the ones that poll differently.
    std::int64_t previousEnd_ = 0;
    std::int64_t entryEnd_ = 0;  // an interrupt entry or BRK; power-on counts as one
    std::int64_t branchQuirkEnd_ = std::numeric_limits<std::int64_t>::min();
    std::int64_t irqDisableChangeEnd_ = std::numeric_limits<std::int64_t>::min();  // CLI, SEI, PLP
    bool irqDisableBeforeChange_ = true;

    void forgetPollHistory();
    bool jammed_ = false;
    std::uint16_t jammedAt_ = 0;
    std::uint8_t jamOpcode_ = 0;
};

}  // namespace nebrik::atari
