// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder/atari/AtariMachine.h"

#include <limits>

namespace nebrik::atari {
namespace {

constexpr std::uint16_t kGtiaPage = 0xD000;
constexpr std::uint16_t kPokeyPage = 0xD200;
constexpr std::uint16_t kAnticPage = 0xD400;

// GTIA read registers (address & $1F).
constexpr std::uint8_t kGtiaLastCollision = 0x0F;
constexpr std::uint8_t kGtiaTrig0 = 0x10;
constexpr std::uint8_t kGtiaTrig3 = 0x13;
constexpr std::uint8_t kGtiaPal = 0x14;
constexpr std::uint8_t kGtiaConsol = 0x1F;
constexpr std::uint8_t kConsolSpeaker = 0x08;
constexpr std::uint8_t kPalFlagPal = 0x01;
constexpr std::uint8_t kPalFlagNtsc = 0x0F;

// POKEY registers (address & $0F).
constexpr std::uint8_t kAudctl = 0x08;
constexpr std::uint8_t kStimer = 0x09;
constexpr std::uint8_t kRandom = 0x0A;
constexpr std::uint8_t kIrqen = 0x0E;  // IRQST when read
constexpr std::uint8_t kSkctl = 0x0F;
constexpr std::uint8_t kSkctlTwoTone = 0x08;

// ANTIC registers (address & $0F).
constexpr std::uint8_t kWsync = 0x0A;
constexpr std::uint8_t kVcount = 0x0B;
constexpr std::uint8_t kNmist = 0x0F;
constexpr std::uint8_t kNoNmiPending = 0x1F;

constexpr std::uint8_t kOpenBus = 0xFF;  // what an idle machine's unused registers read

// Timers 1, 2 and 4 count on channels 1, 2 and 4.
constexpr std::array<int, 3> kTimerChannel = {0, 1, 3};
constexpr std::array<std::uint8_t, 3> kTimerIrqBit = {0x01, 0x02, 0x04};

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

std::uint16_t page(std::uint16_t address) { return address & 0xFF00; }

}  // namespace

AtariMachine::AtariMachine(PokeyPort& pokey, ExtraSoundSink* extraSound)
    : pokey_(pokey), extraSound_(extraSound) {
    powerOn(MachineSetup{}, 0);
}

void AtariMachine::powerOn(const MachineSetup& setup, std::int64_t startCycle) {
    setup_ = setup;
    startCycle_ = startCycle;
    ram_.fill(0);
    // The stub page reads like an absent chip until the SAP driver puts its code there.
    std::fill(ram_.begin() + kStubPage, ram_.begin() + kStubPage + 0x100, kOpenBus);
    cpu_.emplace(ram_, static_cast<IoBus&>(*this));
    audf_ = {};
    audctl_ = 0;
    irqEnable_ = 0;
    irqPending_ = 0;
    // The speaker bit as the operating system leaves it, so that a tune writing that resting
    // value makes no click.
    consol_ = kConsolSpeaker;
    accesses_ = {};
    restartTimers(0);
}

void AtariMachine::runUntil(std::int64_t until) {
    while (!cpu_->jammed()) {
        const std::int64_t now = localCycle();
        catchUpTimers(now);
        if (now >= until) break;
        cpu_->run(cpuCyclesBefore(std::min(until, nextTimerIrq())));
    }
}

void AtariMachine::idleUntil(std::int64_t until) {
    cpu_->cycle = std::max(cpu_->cycle, cpuCyclesBefore(until));
    catchUpTimers(localCycle());
}

void AtariMachine::writePokey(int chip, std::uint8_t reg, std::uint8_t value) {
    writePokeyAt(localCycle(), chip, reg, value);
}

std::uint8_t AtariMachine::ioRead(std::uint16_t address) {
    switch (page(address)) {
        case kStubPage:
            return ram_[address];
        case kGtiaPage:
            return readGtia(address);
        case kPokeyPage:
            return readPokey(address);
        case kAnticPage:
            if ((address & 0x0F) == kVcount) ++accesses_.vcountReads;
            return readAntic(address);
        default:
            return kOpenBus;
    }
}

void AtariMachine::ioWrite(std::uint16_t address, std::uint8_t value) {
    if (isCovox(address)) {
        if (extraSound_ != nullptr) {
            extraSound_->covoxWrite(portCycle(localCycle()), address - setup_.covoxAddress, value);
        }
        return;
    }
    switch (page(address)) {
        case kGtiaPage:
            writeGtia(address, value);
            break;
        case kPokeyPage:
            writePokeyAt(localCycle(), setup_.stereo ? (address >> 4) & 1 : 0, address & 0x0F,
                         value);
            break;
        case kAnticPage:
            writeAntic(address, value);
            break;
        default:
            break;
    }
}

std::uint8_t AtariMachine::readGtia(std::uint16_t address) const {
    const auto reg = static_cast<std::uint8_t>(address & 0x1F);
    if (reg <= kGtiaLastCollision) return 0;               // nothing on screen collides
    if (reg >= kGtiaTrig0 && reg <= kGtiaTrig3) return 1;  // no button pressed
    if (reg == kGtiaPal) return setup_.ntsc ? kPalFlagNtsc : kPalFlagPal;
    // CONSOL reads the written bits inverted, with no console key held down.
    if (reg == kGtiaConsol) return static_cast<std::uint8_t>(~consol_ & 0x0F);
    return kOpenBus;
}

std::uint8_t AtariMachine::readPokey(std::uint16_t address) {
    const int chip = setup_.stereo ? (address >> 4) & 1 : 0;
    const auto reg = static_cast<std::uint8_t>(address & 0x0F);
    const std::int64_t now = localCycle();
    if (reg == kRandom) {
        ++accesses_.randomReads;
        return pokey_.pokeyRandom(portCycle(now), chip);
    }
    if (reg == kIrqen && chip == 0) {
        catchUpTimers(now);
        return static_cast<std::uint8_t>(~irqPending_);
    }
    return kOpenBus;
}

std::uint8_t AtariMachine::readAntic(std::uint16_t address) const {
    const auto reg = static_cast<std::uint8_t>(address & 0x0F);
    if (reg == kVcount) {
        const std::int64_t line = localCycle() / kCyclesPerLine % linesPerFrame();
        return static_cast<std::uint8_t>(line >> 1);
    }
    if (reg == kNmist) return kNoNmiPending;
    return kOpenBus;
}

void AtariMachine::writeGtia(std::uint16_t address, std::uint8_t value) {
    if ((address & 0x1F) != kGtiaConsol) return;
    const bool speakerChanged = ((consol_ ^ value) & kConsolSpeaker) != 0;
    consol_ = value;
    if (speakerChanged && extraSound_ != nullptr) {
        extraSound_->consoleSpeaker(portCycle(localCycle()), (value & kConsolSpeaker) != 0);
    }
}

void AtariMachine::writeAntic(std::uint16_t address, std::uint8_t value) {
    (void)value;  // WSYNC holds the CPU whatever is written
    if ((address & 0x0F) == kWsync) {
        ++accesses_.wsyncWrites;
        holdUntilWsyncRelease();
    }
}

void AtariMachine::writePokeyAt(std::int64_t local, int chip, std::uint8_t reg,
                                std::uint8_t value) {
    pokey_.pokeyWrite(portCycle(local), chip, reg, value);
    if (reg == kSkctl && (value & kSkctlTwoTone) != 0) ++accesses_.twoToneWrites;
    if (chip != 0) return;  // the second chip's IRQ line is not wired to the CPU
    // Underflows up to now happened with the old values.
    catchUpTimers(local);
    if (reg < kAudctl && reg % 2 == 0) {
        audf_[reg / 2] = value;
    } else if (reg == kAudctl) {
        audctl_ = value;
    } else if (reg == kStimer) {
        restartTimers(local);
    } else if (reg == kIrqen) {
        irqEnable_ = value;
        irqPending_ &= value;  // a disabled IRQ is acknowledged
    }
    scheduleIrq();
}

bool AtariMachine::isCovox(std::uint16_t address) const {
    return setup_.covoxAddress != 0 && address >= setup_.covoxAddress &&
           address - setup_.covoxAddress < 4;
}

// The CPU's next bus cycle is the release.
void AtariMachine::holdUntilWsyncRelease() {
    const std::int64_t now = localCycle();
    std::int64_t line = now / kCyclesPerLine;
    if (now % kCyclesPerLine >= kWsyncReleaseCycle) ++line;
    cpu_->cycle = cpuCyclesBefore(line * kCyclesPerLine + kWsyncReleaseCycle);
}

// STIMER reloads every counter. A counter of the machine clock underflows a full period later;
// one of a base clock counts that clock's ticks, which run on regardless of STIMER.
void AtariMachine::restartTimers(std::int64_t local) {
    for (int timer = 0; timer < kTimerCount; ++timer) {
        const int channel = kTimerChannel[static_cast<std::size_t>(timer)];
        const int clockChannel = pokey::isJoinedHigh(channel, audctl_) ? channel - 1 : channel;
        const std::int64_t period = timerPeriod(timer);
        std::int64_t next = local + period;
        if (!pokey::countsMachineCycles(clockChannel, audctl_)) {
            const int tick = pokey::baseTickCycles(audctl_);
            next = (local / tick + 1) * tick + period - tick;
        }
        nextUnderflow_[static_cast<std::size_t>(timer)] = next;
    }
}

// A new IRQ is dated back to its underflow (the line was raised for then already, see
// scheduleIrq).
void AtariMachine::catchUpTimers(std::int64_t local) {
    std::int64_t firstIrq = kNever;
    for (int timer = 0; timer < kTimerCount; ++timer) {
        std::int64_t& next = nextUnderflow_[static_cast<std::size_t>(timer)];
        if (next > local) continue;
        const std::uint8_t bit = kTimerIrqBit[static_cast<std::size_t>(timer)];
        if ((irqEnable_ & bit) != 0 && (irqPending_ & bit) == 0) {
            irqPending_ |= bit;
            firstIrq = std::min(firstIrq, next);
        }
        const std::int64_t period = timerPeriod(timer);
        next += ((local - next) / period + 1) * period;
    }
    if (firstIrq != kNever) cpu_->setIrqLine(true, cpuCyclesBefore(firstIrq));
}

// The first underflow that raises a new IRQ: enabled and not already pending.
std::int64_t AtariMachine::nextTimerIrq() const {
    std::int64_t next = kNever;
    for (int timer = 0; timer < kTimerCount; ++timer) {
        const std::uint8_t bit = kTimerIrqBit[static_cast<std::size_t>(timer)];
        if ((irqEnable_ & bit) != 0 && (irqPending_ & bit) == 0) {
            next = std::min(next, nextUnderflow_[static_cast<std::size_t>(timer)]);
        }
    }
    return next;
}

std::int64_t AtariMachine::timerPeriod(int timer) const {
    return pokey::dividerPeriodCycles(kTimerChannel[static_cast<std::size_t>(timer)], audf_,
                                      audctl_);
}

// The CPU runs on its own between the machine's stops, and a tune may enable an IRQ in the
// middle of a run: so the line is raised ahead, dated at the next underflow that would raise
// it. The CPU takes it once its poll reaches that cycle. A pending IRQ holds the line until
// IRQEN acknowledges it.
void AtariMachine::scheduleIrq() {
    if (irqPending_ != 0) return;
    cpu_->setIrqLine(false);
    const std::int64_t next = nextTimerIrq();
    if (next != kNever) cpu_->setIrqLine(true, cpuCyclesBefore(next));
}

}  // namespace nebrik::atari
