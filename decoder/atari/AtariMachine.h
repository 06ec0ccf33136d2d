// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Atari 8-bit computer as a SAP tune sees it: 64 KiB of RAM, the 6502, and the few pieces
// of hardware that tunes time themselves by or sound through. Plain C++; no Qt, no allocation
// after construction. One machine per thread.
//
// What is modelled:
// - Scan lines of 114 cycles, 312 a frame (PAL) or 262 (NTSC). Nine cycles of every line go to
//   memory refresh, at the fixed line cycles 25, 29, ..., 57 (the screen's DMA is off), so the
//   CPU gets 105. The CPU's own `cycle` counts only the cycles it gets; the machine converts.
// - ANTIC: a WSYNC write ($D40A) holds the CPU until line cycle 107, seven cycles before the
//   next line begins (the next line's 107 when the write comes at 107 or later); VCOUNT ($D40B)
//   reads the frame's line / 2; NMIST reads "nothing pending" ($1F). No NMI is ever raised.
// - POKEY ($D200-$D2FF, register = address & $0F; with stereo, address bit 4 picks the second
//   chip): every write goes to the PokeyPort. The first chip's timers 1, 2 and 4 raise IRQs as
//   IRQEN allows; IRQST reads them active-low; STIMER restarts the counters; RANDOM is read
//   from the port; other reads (KBCODE, POT, SKSTAT) give $FF as on an idle machine.
// - GTIA: $D014 reads $01 on PAL and $0F on NTSC; CONSOL ($D01F) reads no key pressed and
//   reports its speaker bit (bit 3) to the extra sound sink when it changes.
// - COVOX: four DACs at the tune's address (usually $D600), reported to the extra sound sink.
// Everything else in $D000-$D7FF reads $FF and ignores writes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "decoder/atari/Cpu6502.h"
#include "decoder/atari/PokeyPort.h"
#include "decoder/atari/PokeyTiming.h"

namespace nebrik::atari {

// Sound that does not come out of POKEY. Called on the machine's thread at machine cycles that
// never go backwards, interleaved with the PokeyPort's calls.
class ExtraSoundSink {
public:
    virtual ~ExtraSoundSink() = default;
    // The console speaker (CONSOL bit 3) changed to `high`.
    virtual void consoleSpeaker(std::int64_t cycle, bool high) = 0;
    // COVOX DAC `dac` (0..3; 0 and 3 left, 1 and 2 right) was set to `value`.
    virtual void covoxWrite(std::int64_t cycle, int dac, std::uint8_t value) = 0;
};

// How often since power-on a tune touched what ties it to the machine's timing or to POKEY's
// randomness: WSYNC writes, VCOUNT reads, RANDOM reads (either chip) and SKCTL writes that turn
// two-tone mode on (bit 3; either chip). Counted on the I/O path only, never per instruction.
struct TimingAccesses {
    std::int64_t wsyncWrites = 0;
    std::int64_t vcountReads = 0;
    std::int64_t randomReads = 0;
    std::int64_t twoToneWrites = 0;
    bool any() const { return wsyncWrites + vcountReads + randomReads + twoToneWrites != 0; }
};

struct MachineSetup {
    bool ntsc = false;
    bool stereo = false;
    std::uint16_t covoxAddress = 0;  // 0: no COVOX
};

class AtariMachine final : private IoBus {
public:
    static constexpr int kCyclesPerLine = 114;
    static constexpr int kRefreshCyclesPerLine = 9;
    static constexpr int kCpuCyclesPerLine = kCyclesPerLine - kRefreshCyclesPerLine;
    static constexpr int kFirstRefreshCycle = 25;  // then every 4 cycles
    static constexpr int kWsyncReleaseCycle = kCyclesPerLine - 7;
    static constexpr int kPalLinesPerFrame = 312;
    static constexpr int kNtscLinesPerFrame = 262;
    static constexpr double kPalClockHz = 1773447.0;
    static constexpr double kNtscClockHz = 1789772.5;  // the NTSC colour carrier times 4 / 8

    // The stub page: $D1xx is no chip's on this machine, and writes there never reach RAM, so a
    // tune can neither load nor overwrite what lies there.
    static constexpr std::uint16_t kStubPage = 0xD100;

    explicit AtariMachine(PokeyPort& pokey, ExtraSoundSink* extraSound = nullptr);

    // Switches the machine on afresh at machine cycle `startCycle` (the cycles of the machine
    // keep counting across restarts): RAM cleared, CPU registers as after reset, POKEY's timers
    // stopped with IRQEN 0. Nothing is written to the PokeyPort here.
    void powerOn(const MachineSetup& setup, std::int64_t startCycle);

    Memory& ram() { return ram_; }
    const Memory& ram() const { return ram_; }
    Cpu6502& cpu() { return *cpu_; }
    const Cpu6502& cpu() const { return *cpu_; }

    // Machine cycles since the machine counted from zero, and since this power-on.
    std::int64_t cycle() const { return startCycle_ + localCycle(); }
    std::int64_t cyclesSincePowerOn() const { return localCycle(); }
    int linesPerFrame() const { return setup_.ntsc ? kNtscLinesPerFrame : kPalLinesPerFrame; }
    double clockHz() const { return setup_.ntsc ? kNtscClockHz : kPalClockHz; }
    const MachineSetup& setup() const { return setup_; }

    // Runs the CPU until machine cycle `until` (since power-on); timer IRQs are raised on time.
    // Stops early when the CPU jams. The last instruction may end a few cycles past `until`.
    void runUntil(std::int64_t until);
    // Lets time pass without the CPU, which must be stopped (jammed): the timers run on.
    void idleUntil(std::int64_t until);

    // A write to POKEY register `reg` of chip `chip` from outside the CPU (the SAP driver's
    // register resets and TYPE R frames), at the current cycle.
    void writePokey(int chip, std::uint8_t reg, std::uint8_t value);

    const TimingAccesses& timingAccesses() const { return accesses_; }

    // Whether an enabled POKEY timer can interrupt the CPU (the I flag is left to the caller).
    bool timerIrqsEnabled() const { return (irqEnable_ & kTimerIrqBits) != 0; }

    // Converting between machine cycles since power-on and the cycles the CPU got. A machine
    // cycle taken by refresh maps to the CPU's next cycle.
    static constexpr std::int64_t cpuCyclesBefore(std::int64_t machineCycle);
    static constexpr std::int64_t machineCycleOf(std::int64_t cpuCycle);

private:
    static constexpr std::uint8_t kTimerIrqBits = 0x07;  // timers 1, 2 and 4
    static constexpr int kTimerCount = 3;

    std::int64_t localCycle() const { return machineCycleOf(cpu_->cycle); }
    std::int64_t portCycle(std::int64_t local) const { return startCycle_ + local; }

    std::uint8_t ioRead(std::uint16_t address) override;
    void ioWrite(std::uint16_t address, std::uint8_t value) override;

    std::uint8_t readGtia(std::uint16_t address) const;
    std::uint8_t readPokey(std::uint16_t address);
    std::uint8_t readAntic(std::uint16_t address) const;
    void writeGtia(std::uint16_t address, std::uint8_t value);
    void writeAntic(std::uint16_t address, std::uint8_t value);
    void writePokeyAt(std::int64_t local, int chip, std::uint8_t reg, std::uint8_t value);
    bool isCovox(std::uint16_t address) const;

    void holdUntilWsyncRelease();
    void restartTimers(std::int64_t local);
    void catchUpTimers(std::int64_t local);
    std::int64_t nextTimerIrq() const;
    std::int64_t timerPeriod(int timer) const;
    void scheduleIrq();

    PokeyPort& pokey_;
    ExtraSoundSink* extraSound_;
    Memory ram_{};
    std::optional<Cpu6502> cpu_;  // made anew at power-on, as a fresh chip
    MachineSetup setup_;
    std::int64_t startCycle_ = 0;

    pokey::Audf audf_{};
    std::uint8_t audctl_ = 0;
    std::uint8_t irqEnable_ = 0;
    std::uint8_t irqPending_ = 0;  // IRQST bits that read 0
    std::array<std::int64_t, kTimerCount> nextUnderflow_{};
    std::uint8_t consol_ = 0;  // the value last written
    TimingAccesses accesses_;
};

constexpr std::int64_t AtariMachine::cpuCyclesBefore(std::int64_t machineCycle) {
    const std::int64_t line = machineCycle / kCyclesPerLine;
    const int position = static_cast<int>(machineCycle % kCyclesPerLine);
    const int refreshes =
        position <= kFirstRefreshCycle
            ? 0
            : std::min((position - kFirstRefreshCycle + 3) / 4, kRefreshCyclesPerLine);
    return line * kCpuCyclesPerLine + position - refreshes;
}

constexpr std::int64_t AtariMachine::machineCycleOf(std::int64_t cpuCycle) {
    const std::int64_t line = cpuCycle / kCpuCyclesPerLine;
    const int slot = static_cast<int>(cpuCycle % kCpuCyclesPerLine);
    // From cycle 25 on, every fourth machine cycle is refresh: three CPU cycles between two.
    const int refreshes = slot < kFirstRefreshCycle ? 0
                                                    : std::min((slot - kFirstRefreshCycle) / 3 + 1,
                                                               kRefreshCyclesPerLine);
    return line * kCyclesPerLine + slot + refreshes;
}

}  // namespace nebrik::atari
