// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder/SapMachinePlayer.h"

#include <algorithm>
#include <cstdio>

namespace nebrik {
namespace {

using atari::AtariMachine;
using atari::Cpu6502;

constexpr std::uint8_t kJam = 0x02;
constexpr std::uint8_t kJmpAbsolute = 0x4C;
constexpr std::uint8_t kCmcSetMusic = 0x70;  // A for the CMC player's first set-up call
constexpr std::uint8_t kSkctlRunning = 0x03;
constexpr std::uint8_t kAudctlRegister = 0x08;
constexpr std::uint8_t kIrqenRegister = 0x0E;
constexpr std::uint8_t kSkctlRegister = 0x0F;
constexpr std::uint16_t kStackPage = 0x0100;

constexpr std::uint8_t lowByte(unsigned value) { return static_cast<std::uint8_t>(value & 0xFF); }
constexpr std::uint8_t highByte(unsigned value) {
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

bool isIoArea(unsigned address) {
    return address >= Cpu6502::kIoFirst && address <= Cpu6502::kIoLast;
}

}  // namespace

SapMachinePlayer::SapMachinePlayer(atari::PokeyPort& pokey, atari::ExtraSoundSink* extraSound)
    : machine_(pokey, extraSound) {}

SapMachineStatus SapMachinePlayer::fail(const char* format, unsigned first, unsigned second) {
    std::snprintf(error_.data(), error_.size(), format, first, second);
    failed_ = true;
    return failed();
}

SapMachineStatus SapMachinePlayer::load(const SapHeader& header,
                                        std::span<const std::uint8_t> file) {
    loaded_ = false;
    image_.fill(0);
    registerFrames_.clear();
    // Blocks are laid down in file order; bytes meant for the I/O area would reach the chips on
    // the machine, not RAM, and are left out.
    for (const SapDataBlock& block : header.blocks) {
        if (block.fileOffset > file.size() || file.size() - block.fileOffset < block.size()) {
            return fail("The SAP file does not hold the data block at $%04X", block.start);
        }
        for (std::size_t i = 0; i < block.size(); ++i) {
            const std::size_t address = block.start + i;
            if (!isIoArea(static_cast<unsigned>(address))) {
                image_[address] = file[block.fileOffset + i];
            }
        }
    }
    if (header.type == 'R') {
        const std::size_t bytes = header.registerFrameCount * SapHeader::kRegisterFrameBytes;
        if (header.registerFramesOffset > file.size() ||
            file.size() - header.registerFramesOffset < bytes) {
            return fail("The SAP file does not hold its %u register frames",
                        static_cast<unsigned>(header.registerFrameCount));
        }
        const auto frames = file.subspan(header.registerFramesOffset, bytes);
        registerFrames_.assign(frames.begin(), frames.end());
    }
    const bool entriesKnown = (header.type == 'B' && header.initAddress && header.playerAddress) ||
                              (header.type == 'C' && header.playerAddress && header.musicAddress) ||
                              ((header.type == 'D' || header.type == 'S') && header.initAddress) ||
                              header.type == 'R';
    if (!entriesKnown) {
        return fail("The SAP file of type %c lacks an address its type needs",
                    static_cast<unsigned char>(header.type));
    }
    header_ = header;
    loaded_ = true;
    failed_ = false;
    return {};
}

SapMachineStatus SapMachinePlayer::startSong(int song) {
    if (!loaded_) return fail("No SAP file is loaded");
    if (song < 0 || song >= header_.songCount) {
        return fail("The tune has no song %u", static_cast<unsigned>(song + 1));
    }
    song_ = song;
    failed_ = false;
    machine_.powerOn({header_.ntsc, header_.stereo, header_.covoxAddress.value_or(0)},
                     machine_.cycle());
    std::copy(image_.begin(), image_.end(), machine_.ram().begin());
    installStub();
    resetPokeys();
    machine_.cpu().p = Cpu6502::kUnused;

    const int lines = header_.type == 'S' ? header_.fastplayLines.value_or(kTypeSLinesPerCall)
                                          : header_.linesPerCall();
    tickCycles_ = std::int64_t{lines} * AtariMachine::kCyclesPerLine;
    nextTick_ = 0;
    nextFrame_ = 0;
    routineLimitCycles_ = static_cast<std::int64_t>(kRoutineLimitSeconds * machine_.clockHz());
    playerRunning_ = false;
    playerDue_ = false;
    sleeping_ = false;
    main_ = Routine::kNone;

    const auto songByte = static_cast<std::uint8_t>(song);
    switch (header_.type) {
        case 'C': {
            const std::uint16_t music = *header_.musicAddress;
            callMain(Routine::kCmcMusic, static_cast<std::uint16_t>(*header_.playerAddress + 3),
                     kCmcSetMusic, lowByte(music), highByte(music));
            break;
        }
        case 'R':
            goIdle();
            break;
        default:  // B, D and S start at INIT
            callMain(Routine::kInit, *header_.initAddress, songByte, 0, 0);
            break;
    }
    return {};
}

// The trap that ends a call, followed by the loop the CPU idles in when IRQs may come.
void SapMachinePlayer::installStub() {
    atari::Memory& ram = machine_.ram();
    ram[kReturnTrap] = kJam;
    ram[kIdleLoop] = kJmpAbsolute;
    ram[kIdleLoop + 1] = lowByte(kIdleLoop);
    ram[kIdleLoop + 2] = highByte(kIdleLoop);
}

void SapMachinePlayer::resetPokeys() {
    const int chips = header_.stereo ? 2 : 1;
    for (int chip = 0; chip < chips; ++chip) {
        for (std::uint8_t reg = 0; reg <= kAudctlRegister; ++reg) machine_.writePokey(chip, reg, 0);
        machine_.writePokey(chip, kIrqenRegister, 0);
        machine_.writePokey(chip, kSkctlRegister, kSkctlRunning);
    }
}

void SapMachinePlayer::pushReturnToTrap() {
    Cpu6502& cpu = machine_.cpu();
    atari::Memory& ram = machine_.ram();
    // RTS goes to the pulled address plus one.
    const unsigned pushed = kReturnTrap - 1u;
    ram[kStackPage + cpu.s] = highByte(pushed);
    cpu.s = static_cast<std::uint8_t>(cpu.s - 1);
    ram[kStackPage + cpu.s] = lowByte(pushed);
    cpu.s = static_cast<std::uint8_t>(cpu.s - 1);
}

void SapMachinePlayer::callMain(Routine routine, std::uint16_t address, std::uint8_t a,
                                std::uint8_t x, std::uint8_t y) {
    Cpu6502& cpu = machine_.cpu();
    cpu.clearJam();
    cpu.a = a;
    cpu.x = x;
    cpu.y = y;
    pushReturnToTrap();
    cpu.pc = address;
    main_ = routine;
    mainStart_ = machine_.cyclesSincePowerOn();
    sleeping_ = false;
}

SapMachineStatus SapMachinePlayer::runUntil(std::int64_t cycle) {
    if (failed_) return failed();
    if (!loaded_) return fail("No SAP file is loaded");
    const std::int64_t target = cycle - (machine_.cycle() - machine_.cyclesSincePowerOn());
    for (;;) {
        const std::int64_t now = machine_.cyclesSincePowerOn();
        if (now >= nextTick_) {
            tick();
            nextTick_ += tickCycles_;
            continue;
        }
        if (now >= target) return {};
        const std::int64_t stop = std::min(target, nextTick_);
        if (sleeping_) {
            machine_.idleUntil(stop);
        } else {
            machine_.runUntil(stop);
            if (machine_.cpu().jammed() && !cpuStopped()) return failed();
        }
        if (ranAway()) return failed();
    }
}

// The CPU stopped on a JAM: the trap when a routine returned, the tune's own JAM otherwise.
bool SapMachinePlayer::cpuStopped() {
    const Cpu6502& cpu = machine_.cpu();
    if (cpu.jammedAt() != kReturnTrap) {
        (void)fail("The 6502 stopped at $%04X (illegal instruction $%02X)", cpu.jammedAt(),
                   cpu.jamOpcode());
        return false;
    }
    routineReturned();
    return true;
}

bool SapMachinePlayer::ranAway() {
    // Type D's routines may run for ever: an INIT that loops is its digital player, and so is a
    // PLAYER that never returns (as an interrupt handler that keeps the machine).
    if (header_.type != 'B' && header_.type != 'C') return false;
    const std::int64_t now = machine_.cyclesSincePowerOn();
    if (playerRunning_ && now - playerStart_ > routineLimitCycles_) {
        (void)fail("The tune's PLAYER routine never returns");
        return true;
    }
    if (main_ != Routine::kNone && now - mainStart_ > routineLimitCycles_) {
        (void)fail(header_.type == 'C' ? "The tune's player never returns from its set-up call"
                                       : "The tune's INIT routine never returns");
        return true;
    }
    return false;
}

void SapMachinePlayer::tick() {
    switch (header_.type) {
        case 'S': {
            atari::Memory& ram = machine_.ram();
            if (--ram[kTypeSCountdown] == 0) ++ram[kTypeSCounter];
            break;
        }
        case 'R':
            writeRegisterFrame();
            break;
        default:
            if (header_.playerAddress) {
                playerDue_ = true;
                callPlayerWhenFree();
            }
            break;
    }
}

void SapMachinePlayer::writeRegisterFrame() {
    if (nextFrame_ >= header_.registerFrameCount) return;  // the registers keep the last frame
    const std::size_t first = nextFrame_ * SapHeader::kRegisterFrameBytes;
    for (std::size_t reg = 0; reg < SapHeader::kRegisterFrameBytes; ++reg) {
        machine_.writePokey(0, static_cast<std::uint8_t>(reg), registerFrames_[first + reg]);
    }
    ++nextFrame_;
}

// Only type D's PLAYER may interrupt the main line; the others wait for it to return.
void SapMachinePlayer::callPlayerWhenFree() {
    if (!playerDue_ || playerRunning_) return;
    if (header_.type != 'D' && main_ != Routine::kNone) return;
    startPlayer();
}

void SapMachinePlayer::startPlayer() {
    Cpu6502& cpu = machine_.cpu();
    interrupted_ = {cpu.a, cpu.x, cpu.y, cpu.p, cpu.s, cpu.pc};
    cpu.clearJam();
    pushReturnToTrap();
    cpu.pc = header_.type == 'C' ? static_cast<std::uint16_t>(*header_.playerAddress + 6)
                                 : *header_.playerAddress;
    cpu.p |= Cpu6502::kInterrupt;
    playerRunning_ = true;
    playerDue_ = false;
    sleeping_ = false;
    playerStart_ = machine_.cyclesSincePowerOn();
}

void SapMachinePlayer::routineReturned() {
    Cpu6502& cpu = machine_.cpu();
    if (playerRunning_) {
        playerRunning_ = false;
        cpu.a = interrupted_.a;
        cpu.x = interrupted_.x;
        cpu.y = interrupted_.y;
        cpu.p = interrupted_.p;
        cpu.s = interrupted_.s;
        if (main_ == Routine::kNone) {
            goIdle();
        } else {
            cpu.pc = interrupted_.pc;
            cpu.clearJam();
        }
    } else if (main_ == Routine::kCmcMusic) {
        callMain(Routine::kCmcSong, static_cast<std::uint16_t>(*header_.playerAddress + 3), 0,
                 static_cast<std::uint8_t>(song_), 0);
    } else {
        main_ = Routine::kNone;
        goIdle();
    }
    callPlayerWhenFree();
}

// With no routine to run, the CPU only has to be run when a timer IRQ can reach it.
void SapMachinePlayer::goIdle() {
    Cpu6502& cpu = machine_.cpu();
    if ((cpu.p & Cpu6502::kInterrupt) == 0 && machine_.timerIrqsEnabled()) {
        cpu.clearJam();
        cpu.pc = kIdleLoop;
        sleeping_ = false;
    } else {
        sleeping_ = true;
    }
}

}  // namespace nebrik
