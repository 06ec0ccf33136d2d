// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder/atari/Cpu6502.h"

#include <algorithm>
#include <limits>

// Instructions run on an Exec: a copy of the registers that lives in run()'s frame. Held as
// members of Cpu6502, every register would be reloaded after each store into the memory array
// (a byte store may alias anything); as locals the compiler keeps them in host registers. All
// its functions are forced inline into run(): one call left out would take the copy's address
// and put it back into memory.
#define NEBRIK_CPU_INLINE [[gnu::always_inline]] inline

namespace nebrik::atari {

namespace {

constexpr std::uint16_t kStackPage = 0x0100;
constexpr std::uint16_t kNmiVector = 0xFFFA;
constexpr std::uint16_t kIrqVector = 0xFFFE;

// ANE ($8B) and LXA ($AB) OR a value into A through a bus conflict whose outcome differs between
// chips (and with temperature). $EE is what most chips show and what per-opcode test vectors of
// the NMOS 6502 expect; code that relies on these opcodes uses forms where it drops out (LXA #0,
// or A = $FF beforehand), which $EE and $FF treat alike.
constexpr std::uint8_t kUnstableConstant = 0xEE;

// A poll that sees nothing: the one at the end of an interrupt entry.
constexpr std::int64_t kNoPoll = std::numeric_limits<std::int64_t>::min();

enum class Access { kRead, kWrite };  // kWrite covers read-modify-write too

constexpr bool isIo(std::uint16_t address) { return (address & 0xF800) == Cpu6502::kIoFirst; }

constexpr bool crossesPage(std::uint16_t from, std::uint16_t to) {
    return ((from ^ to) & 0xFF00) != 0;
}

constexpr std::uint16_t word(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::uint16_t>(low | high << 8);
}

}  // namespace

struct Cpu6502::Exec {
    Cpu6502& cpu;
    IoBus& io;
    std::uint8_t* const mem;
    std::int64_t cyc;
    std::int64_t until;
    std::int64_t previousEnd;
    std::uint16_t pc;
    std::uint8_t a, x, y, s;
    // P apart, so that the common updates are single stores: N is bit 7 of `negative`, Z is set
    // while `notZero` is 0 (most results set both from one value), C is 0 or 1.
    std::uint8_t negative = 0, notZero = 0, carry = 0;
    bool overflow = false, decimal = false, irqDisable = false;

    NEBRIK_CPU_INLINE Exec(Cpu6502& owner, std::int64_t untilCycle)
        : cpu(owner),
          io(owner.io_),
          mem(owner.memory_.data()),
          cyc(owner.cycle),
          until(untilCycle),
          previousEnd(owner.previousEnd_),
          pc(owner.pc),
          a(owner.a),
          x(owner.x),
          y(owner.y),
          s(owner.s) {
        setStatus(owner.p);
    }

    NEBRIK_CPU_INLINE void storeRegisters() {
        cpu.a = a;
        cpu.x = x;
        cpu.y = y;
        cpu.s = s;
        cpu.pc = pc;
        cpu.p = status();
        cpu.cycle = cyc;
        cpu.previousEnd_ = previousEnd;
    }

    // ---- The status register -------------------------------------------------------------

    NEBRIK_CPU_INLINE std::uint8_t status() const {
        return static_cast<std::uint8_t>((negative & kNegative) | (overflow ? kOverflow : 0) |
                                         kUnused | (decimal ? kDecimal : 0) |
                                         (irqDisable ? kInterrupt : 0) |
                                         (notZero == 0 ? kZero : 0) | carry);
    }

    NEBRIK_CPU_INLINE void setStatus(std::uint8_t value) {
        negative = value;
        notZero = (value & kZero) ? 0 : 1;
        carry = value & kCarry;
        overflow = (value & kOverflow) != 0;
        decimal = (value & kDecimal) != 0;
        irqDisable = (value & kInterrupt) != 0;
    }

    // CLI, SEI and PLP change I in their last cycle, after the interrupt poll: that poll still
    // sees the old I. Called at the end of the instruction.
    NEBRIK_CPU_INLINE void setIrqDisableAfterPoll(bool value, bool before) {
        cpu.irqDisableChangeEnd_ = cyc;
        cpu.irqDisableBeforeChange_ = before;
        irqDisable = value;
    }

    NEBRIK_CPU_INLINE std::uint8_t nz(std::uint8_t value) {
        negative = notZero = value;
        return value;
    }

    // ---- The bus ---------------------------------------------------------------------------

    NEBRIK_CPU_INLINE void idle() { ++cyc; }  // a dummy read: counted, not passed on

    NEBRIK_CPU_INLINE std::uint8_t read(std::uint16_t address) {
        if (isIo(address)) [[unlikely]] {
            return readIo(address);
        }
        ++cyc;
        return mem[address];
    }

    NEBRIK_CPU_INLINE void write(std::uint16_t address, std::uint8_t value) {
        if (isIo(address)) [[unlikely]] {
            writeIo(address, value);
            return;
        }
        mem[address] = value;
        ++cyc;
    }

    NEBRIK_CPU_INLINE std::uint8_t readIo(std::uint16_t address) {
        cpu.cycle = cyc;
        const std::uint8_t value = io.ioRead(address);
        continueAfterIo();
        return value;
    }

    NEBRIK_CPU_INLINE void writeIo(std::uint16_t address, std::uint8_t value) {
        cpu.cycle = cyc;
        io.ioWrite(address, value);
        continueAfterIo();
    }

    // The chip behind the access may have held the CPU (WSYNC): the `cycle` it leaves is then
    // the CPU's next bus cycle.
    NEBRIK_CPU_INLINE void continueAfterIo() { cyc = std::max(cpu.cycle, cyc + 1); }

    NEBRIK_CPU_INLINE std::uint8_t fetch() { return read(pc++); }

    NEBRIK_CPU_INLINE std::uint16_t fetchWord() {
        const std::uint8_t low = fetch();
        return word(low, fetch());
    }

    NEBRIK_CPU_INLINE void push(std::uint8_t value) {
        mem[kStackPage | s] = value;
        --s;
        ++cyc;
    }

    NEBRIK_CPU_INLINE std::uint8_t pull() {
        ++s;
        ++cyc;
        return mem[kStackPage | s];
    }

    NEBRIK_CPU_INLINE void pushWord(std::uint16_t value) {
        push(static_cast<std::uint8_t>(value >> 8));
        push(static_cast<std::uint8_t>(value));
    }

    NEBRIK_CPU_INLINE std::uint16_t pullWord() {
        const std::uint8_t low = pull();
        return word(low, pull());
    }

    // ---- Addressing: each returns the effective address after the cycles spent finding it ---

    NEBRIK_CPU_INLINE std::uint16_t zeroPage() { return fetch(); }

    NEBRIK_CPU_INLINE std::uint16_t zeroPageIndexed(std::uint8_t index) {
        const std::uint8_t base = fetch();
        idle();  // reads the unindexed address while adding
        return static_cast<std::uint8_t>(base + index);
    }

    NEBRIK_CPU_INLINE std::uint16_t absolute() { return fetchWord(); }

    NEBRIK_CPU_INLINE std::uint16_t absoluteIndexed(std::uint8_t index, Access access) {
        return indexed(fetchWord(), index, access);
    }

    // The chip adds the index to the low byte only and reads there first. When the page was
    // crossed that read was a wrong one and the fixed address follows a cycle later; stores and
    // read-modify-writes always take that cycle.
    NEBRIK_CPU_INLINE std::uint16_t indexed(std::uint16_t base, std::uint8_t index, Access access) {
        const auto address = static_cast<std::uint16_t>(base + index);
        if (access == Access::kWrite || crossesPage(base, address)) {
            idle();
        }
        return address;
    }

    NEBRIK_CPU_INLINE std::uint16_t zeroPagePointer(std::uint8_t at) {
        cyc += 2;
        return word(mem[at], mem[static_cast<std::uint8_t>(at + 1)]);
    }

    NEBRIK_CPU_INLINE std::uint16_t indexedIndirect() {  // (zp,X)
        const std::uint8_t pointer = fetch();
        idle();  // reads the pointer before X is added
        return zeroPagePointer(static_cast<std::uint8_t>(pointer + x));
    }

    NEBRIK_CPU_INLINE std::uint16_t indirectIndexed(Access access) {  // (zp),Y
        return indexed(zeroPagePointer(fetch()), y, access);
    }

    // ---- Operations --------------------------------------------------------------------------

    NEBRIK_CPU_INLINE void ora(std::uint8_t value) { a = nz(a | value); }
    NEBRIK_CPU_INLINE void andA(std::uint8_t value) { a = nz(a & value); }
    NEBRIK_CPU_INLINE void eor(std::uint8_t value) { a = nz(a ^ value); }

    NEBRIK_CPU_INLINE void compare(std::uint8_t reg, std::uint8_t value) {
        carry = reg >= value;
        nz(static_cast<std::uint8_t>(reg - value));
    }

    NEBRIK_CPU_INLINE void bit(std::uint8_t value) {
        negative = value;
        overflow = (value & kOverflow) != 0;
        notZero = a & value;
    }

    NEBRIK_CPU_INLINE void adc(std::uint8_t value) {
        if (decimal) [[unlikely]] {
            adcDecimal(value);
        } else {
            adcBinary(value);
        }
    }

    NEBRIK_CPU_INLINE void sbc(std::uint8_t value) {
        if (decimal) [[unlikely]] {
            sbcDecimal(value);
        } else {
            adcBinary(static_cast<std::uint8_t>(~value));
        }
    }

    NEBRIK_CPU_INLINE void adcBinary(std::uint8_t value) {
        const unsigned sum = a + value + carry;
        overflow = (~(a ^ value) & (a ^ sum) & 0x80) != 0;
        carry = sum > 0xFF;
        a = nz(static_cast<std::uint8_t>(sum));
    }

    // The NMOS chip adjusts each nibble by 6 as it goes. Z still comes from the binary sum; N and
    // V come from the high nibble before its adjustment.
    NEBRIK_CPU_INLINE void adcDecimal(std::uint8_t value) {
        unsigned low = (a & 0x0F) + (value & 0x0F) + carry;
        if (low > 9) low += 6;
        unsigned high = (a >> 4) + (value >> 4) + (low > 0x0F ? 1 : 0);
        const auto unadjusted = static_cast<std::uint8_t>(high << 4);
        notZero = static_cast<std::uint8_t>(a + value + carry);
        negative = unadjusted;
        overflow = (~(a ^ value) & (a ^ unadjusted) & 0x80) != 0;
        if (high > 9) high += 6;
        carry = high > 0x0F;
        a = static_cast<std::uint8_t>(high << 4 | (low & 0x0F));
    }

    // In decimal mode the NMOS chip keeps every flag of the binary subtraction and adjusts
    // only A.
    NEBRIK_CPU_INLINE void sbcDecimal(std::uint8_t value) {
        const std::uint8_t minuend = a;
        const int borrow = 1 - carry;
        adcBinary(static_cast<std::uint8_t>(~value));
        int low = (minuend & 0x0F) - (value & 0x0F) - borrow;
        int high = (minuend >> 4) - (value >> 4);
        if (low < 0) {
            low -= 6;
            --high;
        }
        if (high < 0) high -= 6;
        a = static_cast<std::uint8_t>((static_cast<unsigned>(high) << 4) |
                                      (static_cast<unsigned>(low) & 0x0F));
    }

    NEBRIK_CPU_INLINE std::uint8_t shiftLeft(std::uint8_t value) {
        carry = value >> 7;
        return nz(static_cast<std::uint8_t>(value << 1));
    }

    NEBRIK_CPU_INLINE std::uint8_t shiftRight(std::uint8_t value) {
        carry = value & 1;
        return nz(value >> 1);
    }

    NEBRIK_CPU_INLINE std::uint8_t rotateLeft(std::uint8_t value) {
        const auto result = static_cast<std::uint8_t>(value << 1 | carry);
        carry = value >> 7;
        return nz(result);
    }

    NEBRIK_CPU_INLINE std::uint8_t rotateRight(std::uint8_t value) {
        const auto result = static_cast<std::uint8_t>(value >> 1 | carry << 7);
        carry = value & 1;
        return nz(result);
    }

    NEBRIK_CPU_INLINE std::uint8_t increment(std::uint8_t value) {
        return nz(static_cast<std::uint8_t>(value + 1));
    }

    NEBRIK_CPU_INLINE std::uint8_t decrement(std::uint8_t value) {
        return nz(static_cast<std::uint8_t>(value - 1));
    }

    // Read-modify-write: the chip writes the unchanged value back while it computes the new
    // one, so a chip in the I/O area sees two writes on consecutive cycles.
    template <std::uint8_t (Exec::*operation)(std::uint8_t)>
    NEBRIK_CPU_INLINE std::uint8_t modify(std::uint16_t address) {
        const std::uint8_t old = read(address);
        const std::uint8_t result = (this->*operation)(old);
        if (isIo(address)) [[unlikely]] {
            writeIo(address, old);
            writeIo(address, result);
        } else {
            mem[address] = result;
            cyc += 2;
        }
        return result;
    }

    NEBRIK_CPU_INLINE void branchIf(bool condition) {
        const auto offset = static_cast<std::int8_t>(fetch());
        if (!condition) return;
        idle();  // adds the offset to the low byte
        const auto target = static_cast<std::uint16_t>(pc + offset);
        if (crossesPage(pc, target)) {
            idle();  // fixes the high byte
        } else {
            cpu.branchQuirkEnd_ = cyc;
        }
        pc = target;
    }

    // ---- Undocumented operations with a twist ----------------------------------------------

    NEBRIK_CPU_INLINE void anc(std::uint8_t value) {
        andA(value);
        carry = a >> 7;
    }

    NEBRIK_CPU_INLINE void alr(std::uint8_t value) { a = shiftRight(a & value); }

    // AND, then ROR through the adder: V is bit 6 of the AND's result XOR bit 7. In binary mode C
    // is bit 6 of the rotated value; in decimal mode N is the old carry and each nibble gets the
    // adjustment an addition would, the high one setting C.
    NEBRIK_CPU_INLINE void arr(std::uint8_t value) {
        const std::uint8_t anded = a & value;
        const auto rotated = static_cast<std::uint8_t>(anded >> 1 | carry << 7);
        nz(rotated);
        overflow = ((anded ^ rotated) & 0x40) != 0;
        if (!decimal) {
            carry = (rotated >> 6) & 1;
            a = rotated;
            return;
        }
        std::uint8_t result = rotated;
        if ((anded & 0x0F) + (anded & 0x01) > 5) {
            result = static_cast<std::uint8_t>((result & 0xF0) | ((result + 6) & 0x0F));
        }
        carry = (anded & 0xF0) + (anded & 0x10) > 0x50;
        if (carry) result = static_cast<std::uint8_t>(result + 0x60);
        a = result;
    }

    NEBRIK_CPU_INLINE void sbx(std::uint8_t value) {  // X = (A & X) - value, as CMP does it
        const std::uint8_t anded = a & x;
        carry = anded >= value;
        x = nz(static_cast<std::uint8_t>(anded - value));
    }

    NEBRIK_CPU_INLINE void ane(std::uint8_t value) { a = nz((a | kUnstableConstant) & x & value); }

    NEBRIK_CPU_INLINE void lxa(std::uint8_t value) { a = x = nz((a | kUnstableConstant) & value); }

    NEBRIK_CPU_INLINE void las(std::uint8_t value) { a = x = s = nz(value & s); }

    // SHA, SHX, SHY and TAS store a register ANDed with the high byte of the base address plus
    // one; when the index crosses a page, that value also becomes the high byte of the address.
    NEBRIK_CPU_INLINE void storeAndHigh(std::uint16_t base, std::uint8_t index,
                                        std::uint8_t value) {
        const auto address = static_cast<std::uint16_t>(base + index);
        idle();
        const auto stored = static_cast<std::uint8_t>(value & ((base >> 8) + 1));
        write(
            crossesPage(base, address) ? word(static_cast<std::uint8_t>(address), stored) : address,
            stored);
    }

    // ---- Control flow -------------------------------------------------------------------------

    NEBRIK_CPU_INLINE void jsr() {
        const std::uint8_t low = fetch();
        idle();  // a stack read
        pushWord(pc);
        pc = word(low, read(pc));
    }

    NEBRIK_CPU_INLINE void rts() {
        idle();
        idle();
        pc = pullWord();
        idle();
        ++pc;
    }

    NEBRIK_CPU_INLINE void rti() {
        idle();
        idle();
        setStatus(pull());  // I takes effect at once: RTI's own poll sees it
        pc = pullWord();
    }

    NEBRIK_CPU_INLINE void jmpIndirect() {
        const std::uint16_t pointer = fetchWord();
        const std::uint8_t low = read(pointer);
        // The chip increments only the pointer's low byte.
        const std::uint8_t high = read((pointer & 0xFF00) | ((pointer + 1) & 0x00FF));
        pc = word(low, high);
    }

    NEBRIK_CPU_INLINE void plp() {
        idle();
        idle();
        const bool before = irqDisable;
        setStatus(pull());
        setIrqDisableAfterPoll(irqDisable, before);
    }

    NEBRIK_CPU_INLINE void brk() {
        fetch();  // the padding byte: BRK returns past it
        pushWord(pc);
        push(status() | kBreak);
        enterHandler(kIrqVector);
    }

    NEBRIK_CPU_INLINE void interrupt(std::uint16_t vector) {
        idle();  // the chip fetches the next opcode twice and drops it
        idle();
        pushWord(pc);
        push(status());
        enterHandler(vector);
    }

    NEBRIK_CPU_INLINE void enterHandler(std::uint16_t vector) {
        irqDisable = true;
        const std::uint8_t low = read(vector);
        pc = word(low, read(static_cast<std::uint16_t>(vector + 1)));
        cpu.entryEnd_ = cyc;
    }

    NEBRIK_CPU_INLINE void jam(std::uint8_t opcode) {
        idle();  // the chip reads on once more, then locks up
        --pc;
        cpu.jammed_ = true;
        cpu.jammedAt_ = pc;
        cpu.jamOpcode_ = opcode;
        until = cyc;
    }

    // ---- Interrupts --------------------------------------------------------------------------

    // The cycle whose line states the last instruction saw (see setIrqLine in the header).
    NEBRIK_CPU_INLINE std::int64_t pollCycle() const {
        if (previousEnd == cpu.entryEnd_) return kNoPoll;
        if (previousEnd == cpu.branchQuirkEnd_) return previousEnd - 3;
        return previousEnd - 2;
    }

    NEBRIK_CPU_INLINE bool irqDisabledAt(std::int64_t poll) const {
        return poll < cpu.irqDisableChangeEnd_ ? cpu.irqDisableBeforeChange_ : irqDisable;
    }

    NEBRIK_CPU_INLINE bool enterInterruptIfDue() {
        const std::int64_t poll = pollCycle();
        if (cpu.nmiPending_ && cpu.nmiAt_ <= poll) {
            cpu.nmiPending_ = false;
            interrupt(kNmiVector);
            return true;
        }
        if (cpu.irqLine_ && cpu.irqSince_ <= poll && !irqDisabledAt(poll)) {
            interrupt(kIrqVector);
            return true;
        }
        return false;
    }

    NEBRIK_CPU_INLINE void run() {
        while (cyc < until) {
            if (cpu.irqLine_ || cpu.nmiPending_) [[unlikely]] {
                if (enterInterruptIfDue()) {
                    previousEnd = cyc;
                    continue;
                }
            }
            execute(fetch());
            previousEnd = cyc;
        }
    }

    NEBRIK_CPU_INLINE void execute(std::uint8_t opcode);
};

// One line per opcode, grouped by operation, to be read as a table. Cycle counts follow from
// the bus accesses each helper makes; comments name the addressing mode where the helper does not.
NEBRIK_CPU_INLINE void Cpu6502::Exec::execute(std::uint8_t opcode) {
    using A = Access;
    // clang-format off
    switch (opcode) {
        // ORA
        case 0x09: ora(fetch()); break;
        case 0x05: ora(read(zeroPage())); break;
        case 0x15: ora(read(zeroPageIndexed(x))); break;
        case 0x0D: ora(read(absolute())); break;
        case 0x1D: ora(read(absoluteIndexed(x, A::kRead))); break;
        case 0x19: ora(read(absoluteIndexed(y, A::kRead))); break;
        case 0x01: ora(read(indexedIndirect())); break;
        case 0x11: ora(read(indirectIndexed(A::kRead))); break;
        // AND
        case 0x29: andA(fetch()); break;
        case 0x25: andA(read(zeroPage())); break;
        case 0x35: andA(read(zeroPageIndexed(x))); break;
        case 0x2D: andA(read(absolute())); break;
        case 0x3D: andA(read(absoluteIndexed(x, A::kRead))); break;
        case 0x39: andA(read(absoluteIndexed(y, A::kRead))); break;
        case 0x21: andA(read(indexedIndirect())); break;
        case 0x31: andA(read(indirectIndexed(A::kRead))); break;
        // EOR
        case 0x49: eor(fetch()); break;
        case 0x45: eor(read(zeroPage())); break;
        case 0x55: eor(read(zeroPageIndexed(x))); break;
        case 0x4D: eor(read(absolute())); break;
        case 0x5D: eor(read(absoluteIndexed(x, A::kRead))); break;
        case 0x59: eor(read(absoluteIndexed(y, A::kRead))); break;
        case 0x41: eor(read(indexedIndirect())); break;
        case 0x51: eor(read(indirectIndexed(A::kRead))); break;
        // ADC
        case 0x69: adc(fetch()); break;
        case 0x65: adc(read(zeroPage())); break;
        case 0x75: adc(read(zeroPageIndexed(x))); break;
        case 0x6D: adc(read(absolute())); break;
        case 0x7D: adc(read(absoluteIndexed(x, A::kRead))); break;
        case 0x79: adc(read(absoluteIndexed(y, A::kRead))); break;
        case 0x61: adc(read(indexedIndirect())); break;
        case 0x71: adc(read(indirectIndexed(A::kRead))); break;
        // SBC ($EB is the undocumented twin of $E9)
        case 0xE9: case 0xEB: sbc(fetch()); break;
        case 0xE5: sbc(read(zeroPage())); break;
        case 0xF5: sbc(read(zeroPageIndexed(x))); break;
        case 0xED: sbc(read(absolute())); break;
        case 0xFD: sbc(read(absoluteIndexed(x, A::kRead))); break;
        case 0xF9: sbc(read(absoluteIndexed(y, A::kRead))); break;
        case 0xE1: sbc(read(indexedIndirect())); break;
        case 0xF1: sbc(read(indirectIndexed(A::kRead))); break;
        // CMP, CPX, CPY
        case 0xC9: compare(a, fetch()); break;
        case 0xC5: compare(a, read(zeroPage())); break;
        case 0xD5: compare(a, read(zeroPageIndexed(x))); break;
        case 0xCD: compare(a, read(absolute())); break;
        case 0xDD: compare(a, read(absoluteIndexed(x, A::kRead))); break;
        case 0xD9: compare(a, read(absoluteIndexed(y, A::kRead))); break;
        case 0xC1: compare(a, read(indexedIndirect())); break;
        case 0xD1: compare(a, read(indirectIndexed(A::kRead))); break;
        case 0xE0: compare(x, fetch()); break;
        case 0xE4: compare(x, read(zeroPage())); break;
        case 0xEC: compare(x, read(absolute())); break;
        case 0xC0: compare(y, fetch()); break;
        case 0xC4: compare(y, read(zeroPage())); break;
        case 0xCC: compare(y, read(absolute())); break;
        // BIT
        case 0x24: bit(read(zeroPage())); break;
        case 0x2C: bit(read(absolute())); break;
        // LDA, LDX, LDY
        case 0xA9: a = nz(fetch()); break;
        case 0xA5: a = nz(read(zeroPage())); break;
        case 0xB5: a = nz(read(zeroPageIndexed(x))); break;
        case 0xAD: a = nz(read(absolute())); break;
        case 0xBD: a = nz(read(absoluteIndexed(x, A::kRead))); break;
        case 0xB9: a = nz(read(absoluteIndexed(y, A::kRead))); break;
        case 0xA1: a = nz(read(indexedIndirect())); break;
        case 0xB1: a = nz(read(indirectIndexed(A::kRead))); break;
        case 0xA2: x = nz(fetch()); break;
        case 0xA6: x = nz(read(zeroPage())); break;
        case 0xB6: x = nz(read(zeroPageIndexed(y))); break;
        case 0xAE: x = nz(read(absolute())); break;
        case 0xBE: x = nz(read(absoluteIndexed(y, A::kRead))); break;
        case 0xA0: y = nz(fetch()); break;
        case 0xA4: y = nz(read(zeroPage())); break;
        case 0xB4: y = nz(read(zeroPageIndexed(x))); break;
        case 0xAC: y = nz(read(absolute())); break;
        case 0xBC: y = nz(read(absoluteIndexed(x, A::kRead))); break;
        // STA, STX, STY
        case 0x85: write(zeroPage(), a); break;
        case 0x95: write(zeroPageIndexed(x), a); break;
        case 0x8D: write(absolute(), a); break;
        case 0x9D: write(absoluteIndexed(x, A::kWrite), a); break;
        case 0x99: write(absoluteIndexed(y, A::kWrite), a); break;
        case 0x81: write(indexedIndirect(), a); break;
        case 0x91: write(indirectIndexed(A::kWrite), a); break;
        case 0x86: write(zeroPage(), x); break;
        case 0x96: write(zeroPageIndexed(y), x); break;
        case 0x8E: write(absolute(), x); break;
        case 0x84: write(zeroPage(), y); break;
        case 0x94: write(zeroPageIndexed(x), y); break;
        case 0x8C: write(absolute(), y); break;
        // ASL, LSR, ROL, ROR
        case 0x0A: idle(); a = shiftLeft(a); break;
        case 0x06: modify<&Exec::shiftLeft>(zeroPage()); break;
        case 0x16: modify<&Exec::shiftLeft>(zeroPageIndexed(x)); break;
        case 0x0E: modify<&Exec::shiftLeft>(absolute()); break;
        case 0x1E: modify<&Exec::shiftLeft>(absoluteIndexed(x, A::kWrite)); break;
        case 0x4A: idle(); a = shiftRight(a); break;
        case 0x46: modify<&Exec::shiftRight>(zeroPage()); break;
        case 0x56: modify<&Exec::shiftRight>(zeroPageIndexed(x)); break;
        case 0x4E: modify<&Exec::shiftRight>(absolute()); break;
        case 0x5E: modify<&Exec::shiftRight>(absoluteIndexed(x, A::kWrite)); break;
        case 0x2A: idle(); a = rotateLeft(a); break;
        case 0x26: modify<&Exec::rotateLeft>(zeroPage()); break;
        case 0x36: modify<&Exec::rotateLeft>(zeroPageIndexed(x)); break;
        case 0x2E: modify<&Exec::rotateLeft>(absolute()); break;
        case 0x3E: modify<&Exec::rotateLeft>(absoluteIndexed(x, A::kWrite)); break;
        case 0x6A: idle(); a = rotateRight(a); break;
        case 0x66: modify<&Exec::rotateRight>(zeroPage()); break;
        case 0x76: modify<&Exec::rotateRight>(zeroPageIndexed(x)); break;
        case 0x6E: modify<&Exec::rotateRight>(absolute()); break;
        case 0x7E: modify<&Exec::rotateRight>(absoluteIndexed(x, A::kWrite)); break;
        // INC, DEC and the register forms
        case 0xE6: modify<&Exec::increment>(zeroPage()); break;
        case 0xF6: modify<&Exec::increment>(zeroPageIndexed(x)); break;
        case 0xEE: modify<&Exec::increment>(absolute()); break;
        case 0xFE: modify<&Exec::increment>(absoluteIndexed(x, A::kWrite)); break;
        case 0xC6: modify<&Exec::decrement>(zeroPage()); break;
        case 0xD6: modify<&Exec::decrement>(zeroPageIndexed(x)); break;
        case 0xCE: modify<&Exec::decrement>(absolute()); break;
        case 0xDE: modify<&Exec::decrement>(absoluteIndexed(x, A::kWrite)); break;
        case 0xE8: idle(); x = increment(x); break;
        case 0xC8: idle(); y = increment(y); break;
        case 0xCA: idle(); x = decrement(x); break;
        case 0x88: idle(); y = decrement(y); break;
        // Transfers
        case 0xAA: idle(); x = nz(a); break;
        case 0xA8: idle(); y = nz(a); break;
        case 0x8A: idle(); a = nz(x); break;
        case 0x98: idle(); a = nz(y); break;
        case 0xBA: idle(); x = nz(s); break;
        case 0x9A: idle(); s = x; break;
        // Flags
        case 0x18: idle(); carry = 0; break;
        case 0x38: idle(); carry = 1; break;
        case 0xD8: idle(); decimal = false; break;
        case 0xF8: idle(); decimal = true; break;
        case 0xB8: idle(); overflow = false; break;
        case 0x58: idle(); setIrqDisableAfterPoll(false, irqDisable); break;
        case 0x78: idle(); setIrqDisableAfterPoll(true, irqDisable); break;
        // Stack
        case 0x48: idle(); push(a); break;
        case 0x08: idle(); push(status() | kBreak); break;
        case 0x68: idle(); idle(); a = nz(pull()); break;
        case 0x28: plp(); break;
        // Branches
        case 0x10: branchIf((negative & 0x80) == 0); break;
        case 0x30: branchIf((negative & 0x80) != 0); break;
        case 0x50: branchIf(!overflow); break;
        case 0x70: branchIf(overflow); break;
        case 0x90: branchIf(carry == 0); break;
        case 0xB0: branchIf(carry != 0); break;
        case 0xD0: branchIf(notZero != 0); break;
        case 0xF0: branchIf(notZero == 0); break;
        // Jumps, subroutines, interrupts
        case 0x4C: pc = fetchWord(); break;
        case 0x6C: jmpIndirect(); break;
        case 0x20: jsr(); break;
        case 0x60: rts(); break;
        case 0x40: rti(); break;
        case 0x00: brk(); break;
        // NOP, documented and not: 1 byte, immediate, zero page(,X), absolute(,X); they read
        case 0xEA: case 0x1A: case 0x3A: case 0x5A: case 0x7A: case 0xDA: case 0xFA: idle(); break;
        case 0x80: case 0x82: case 0x89: case 0xC2: case 0xE2: fetch(); break;
        case 0x04: case 0x44: case 0x64: read(zeroPage()); break;
        case 0x14: case 0x34: case 0x54: case 0x74: case 0xD4: case 0xF4:
            read(zeroPageIndexed(x)); break;
        case 0x0C: read(absolute()); break;
        case 0x1C: case 0x3C: case 0x5C: case 0x7C: case 0xDC: case 0xFC:
            read(absoluteIndexed(x, A::kRead)); break;
        // SLO: ASL, then ORA
        case 0x07: ora(modify<&Exec::shiftLeft>(zeroPage())); break;
        case 0x17: ora(modify<&Exec::shiftLeft>(zeroPageIndexed(x))); break;
        case 0x0F: ora(modify<&Exec::shiftLeft>(absolute())); break;
        case 0x1F: ora(modify<&Exec::shiftLeft>(absoluteIndexed(x, A::kWrite))); break;
        case 0x1B: ora(modify<&Exec::shiftLeft>(absoluteIndexed(y, A::kWrite))); break;
        case 0x03: ora(modify<&Exec::shiftLeft>(indexedIndirect())); break;
        case 0x13: ora(modify<&Exec::shiftLeft>(indirectIndexed(A::kWrite))); break;
        // RLA: ROL, then AND
        case 0x27: andA(modify<&Exec::rotateLeft>(zeroPage())); break;
        case 0x37: andA(modify<&Exec::rotateLeft>(zeroPageIndexed(x))); break;
        case 0x2F: andA(modify<&Exec::rotateLeft>(absolute())); break;
        case 0x3F: andA(modify<&Exec::rotateLeft>(absoluteIndexed(x, A::kWrite))); break;
        case 0x3B: andA(modify<&Exec::rotateLeft>(absoluteIndexed(y, A::kWrite))); break;
        case 0x23: andA(modify<&Exec::rotateLeft>(indexedIndirect())); break;
        case 0x33: andA(modify<&Exec::rotateLeft>(indirectIndexed(A::kWrite))); break;
        // SRE: LSR, then EOR
        case 0x47: eor(modify<&Exec::shiftRight>(zeroPage())); break;
        case 0x57: eor(modify<&Exec::shiftRight>(zeroPageIndexed(x))); break;
        case 0x4F: eor(modify<&Exec::shiftRight>(absolute())); break;
        case 0x5F: eor(modify<&Exec::shiftRight>(absoluteIndexed(x, A::kWrite))); break;
        case 0x5B: eor(modify<&Exec::shiftRight>(absoluteIndexed(y, A::kWrite))); break;
        case 0x43: eor(modify<&Exec::shiftRight>(indexedIndirect())); break;
        case 0x53: eor(modify<&Exec::shiftRight>(indirectIndexed(A::kWrite))); break;
        // RRA: ROR, then ADC with the carry the ROR left
        case 0x67: adc(modify<&Exec::rotateRight>(zeroPage())); break;
        case 0x77: adc(modify<&Exec::rotateRight>(zeroPageIndexed(x))); break;
        case 0x6F: adc(modify<&Exec::rotateRight>(absolute())); break;
        case 0x7F: adc(modify<&Exec::rotateRight>(absoluteIndexed(x, A::kWrite))); break;
        case 0x7B: adc(modify<&Exec::rotateRight>(absoluteIndexed(y, A::kWrite))); break;
        case 0x63: adc(modify<&Exec::rotateRight>(indexedIndirect())); break;
        case 0x73: adc(modify<&Exec::rotateRight>(indirectIndexed(A::kWrite))); break;
        // DCP: DEC, then CMP
        case 0xC7: compare(a, modify<&Exec::decrement>(zeroPage())); break;
        case 0xD7: compare(a, modify<&Exec::decrement>(zeroPageIndexed(x))); break;
        case 0xCF: compare(a, modify<&Exec::decrement>(absolute())); break;
        case 0xDF: compare(a, modify<&Exec::decrement>(absoluteIndexed(x, A::kWrite))); break;
        case 0xDB: compare(a, modify<&Exec::decrement>(absoluteIndexed(y, A::kWrite))); break;
        case 0xC3: compare(a, modify<&Exec::decrement>(indexedIndirect())); break;
        case 0xD3: compare(a, modify<&Exec::decrement>(indirectIndexed(A::kWrite))); break;
        // ISC: INC, then SBC
        case 0xE7: sbc(modify<&Exec::increment>(zeroPage())); break;
        case 0xF7: sbc(modify<&Exec::increment>(zeroPageIndexed(x))); break;
        case 0xEF: sbc(modify<&Exec::increment>(absolute())); break;
        case 0xFF: sbc(modify<&Exec::increment>(absoluteIndexed(x, A::kWrite))); break;
        case 0xFB: sbc(modify<&Exec::increment>(absoluteIndexed(y, A::kWrite))); break;
        case 0xE3: sbc(modify<&Exec::increment>(indexedIndirect())); break;
        case 0xF3: sbc(modify<&Exec::increment>(indirectIndexed(A::kWrite))); break;
        // SAX: store A & X, no flags
        case 0x87: write(zeroPage(), a & x); break;
        case 0x97: write(zeroPageIndexed(y), a & x); break;
        case 0x8F: write(absolute(), a & x); break;
        case 0x83: write(indexedIndirect(), a & x); break;
        // LAX: load A and X
        case 0xA7: a = x = nz(read(zeroPage())); break;
        case 0xB7: a = x = nz(read(zeroPageIndexed(y))); break;
        case 0xAF: a = x = nz(read(absolute())); break;
        case 0xBF: a = x = nz(read(absoluteIndexed(y, A::kRead))); break;
        case 0xA3: a = x = nz(read(indexedIndirect())); break;
        case 0xB3: a = x = nz(read(indirectIndexed(A::kRead))); break;
        // Immediate ones
        case 0x0B: case 0x2B: anc(fetch()); break;
        case 0x4B: alr(fetch()); break;
        case 0x6B: arr(fetch()); break;
        case 0x8B: ane(fetch()); break;
        case 0xAB: lxa(fetch()); break;
        case 0xCB: sbx(fetch()); break;
        // The stores that AND with the address's high byte; LAS
        case 0x93: storeAndHigh(zeroPagePointer(fetch()), y, a & x); break;  // SHA (zp),Y
        case 0x9F: storeAndHigh(fetchWord(), y, a & x); break;               // SHA abs,Y
        case 0x9E: storeAndHigh(fetchWord(), y, x); break;                   // SHX abs,Y
        case 0x9C: storeAndHigh(fetchWord(), x, y); break;                   // SHY abs,X
        case 0x9B: s = a & x; storeAndHigh(fetchWord(), y, s); break;        // TAS abs,Y
        case 0xBB: las(read(absoluteIndexed(y, A::kRead))); break;
        // JAM: the chip stops
        case 0x02: case 0x12: case 0x22: case 0x32: case 0x42: case 0x52:
        case 0x62: case 0x72: case 0x92: case 0xB2: case 0xD2: case 0xF2: jam(opcode); break;
    }
    // clang-format on
}

void Cpu6502::run(std::int64_t untilCycle) {
    if (jammed_) return;
    if (cycle < previousEnd_) forgetPollHistory();
    Exec exec(*this, untilCycle);
    exec.run();
    exec.storeRegisters();
}

// The machine wound the clock back (a restart): the dates of the last instruction's poll mean
// nothing any more. The next instruction runs as the first after power-on, and lines already
// active count as raised now.
void Cpu6502::forgetPollHistory() {
    previousEnd_ = entryEnd_ = cycle;
    branchQuirkEnd_ = irqDisableChangeEnd_ = std::numeric_limits<std::int64_t>::min();
    irqSince_ = std::min(irqSince_, cycle);
    nmiAt_ = std::min(nmiAt_, cycle);
}

// Every instruction and every interrupt entry takes at least two cycles, so a run to one cycle
// ahead is exactly one of them.
void Cpu6502::step() { run(cycle + 1); }

}  // namespace nebrik::atari

#undef NEBRIK_CPU_INLINE
