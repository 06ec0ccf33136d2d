// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays a parsed SAP file of any type (B, C, D, S, R) on the emulated Atari machine: loads its
// blocks, starts a subsong and runs the tune's code the way its type asks for, handing every
// POKEY write to the PokeyPort with the machine cycle it happens at. Plain C++; no Qt. Loading
// and starting a song may allocate; running never does, so the audio thread may call runUntil.
//
// How the tune's routines are called: the return address pushed for INIT and PLAYER leads to
// a trap, a JAM opcode at $D1F0 in the I/O area (see AtariMachine::kStubPage: a tune can
// neither load nor write anything there). The CPU stops on it, and the driver knows the
// routine returned. While no routine runs, the CPU sleeps, or, when an enabled POKEY timer can
// interrupt it, it spins in a JMP * loop at $D1F1 so that the IRQs are taken.
//
// Timing: a subsong starts at line 0 of a frame; the player is called every FASTPLAY lines
// from cycle 0 on. A call of type B or C that falls due while INIT or the last PLAYER call
// still runs is made as soon as that returns. Type D's PLAYER interrupts INIT (so the first
// call comes before INIT's first instruction) with every register and flag saved and restored
// around it and the I flag set in it. INIT is entered with A = subsong, X = Y = 0, S = $FD
// (the return address pushed) and P = $20: the I flag is clear, so POKEY timer IRQs reach the
// tune through $FFFE/$FFFF.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "decoder/SapHeader.h"
#include "decoder/atari/AtariMachine.h"

namespace nebrik {

// What a call came to: ok, or why the tune cannot go on, in words for the user.
struct [[nodiscard]] SapMachineStatus {
    bool ok = true;
    std::string_view error;  // valid until the next call on the player
};

class SapMachinePlayer {
public:
    // The routines of types B and C (INIT, set-up and PLAYER calls) must return within this
    // much emulated time; those of types D and S may run for ever.
    static constexpr int kRoutineLimitSeconds = 10;
    static constexpr int kTypeSLinesPerCall = 78;
    static constexpr std::uint16_t kReturnTrap = atari::AtariMachine::kStubPage + 0xF0;
    static constexpr std::uint16_t kIdleLoop = kReturnTrap + 1;
    static constexpr std::uint16_t kTypeSCountdown = 0x0045;
    static constexpr std::uint16_t kTypeSCounter = 0xB07B;

    explicit SapMachinePlayer(atari::PokeyPort& pokey, atari::ExtraSoundSink* extraSound = nullptr);

    // Takes the tune: `file` is the whole file `header` was parsed from. No song starts yet.
    SapMachineStatus load(const SapHeader& header, std::span<const std::uint8_t> file);
    // Restarts the machine with subsong `song` (0-based) at the current cycle: RAM as loaded,
    // AUDF1-4, AUDC1-4, AUDCTL and IRQEN written 0 and SKCTL 3 on every chip.
    SapMachineStatus startSong(int song);
    // Runs the tune up to machine cycle `cycle` (counted across songs; it may end a few cycles
    // later). Once the tune has failed, every call gives the same error and runs nothing.
    SapMachineStatus runUntil(std::int64_t cycle);

    std::int64_t cycle() const { return machine_.cycle(); }
    double clockHz() const { return machine_.clockHz(); }
    int linesPerFrame() const { return machine_.linesPerFrame(); }
    static constexpr int cyclesPerLine() { return atari::AtariMachine::kCyclesPerLine; }
    bool stereo() const { return machine_.setup().stereo; }
    int songCount() const { return header_.songCount; }
    // The machine, for looking at RAM and registers.
    const atari::AtariMachine& machine() const { return machine_; }

private:
    enum class Routine { kInit, kCmcMusic, kCmcSong, kNone };
    struct Registers {
        std::uint8_t a = 0, x = 0, y = 0, p = 0, s = 0;
        std::uint16_t pc = 0;
    };

    SapMachineStatus fail(const char* format, unsigned first = 0, unsigned second = 0);
    SapMachineStatus failed() const { return {false, std::string_view(error_.data())}; }
    void resetPokeys();
    void installStub();
    void callMain(Routine routine, std::uint16_t address, std::uint8_t a, std::uint8_t x,
                  std::uint8_t y);
    void pushReturnToTrap();
    void tick();
    void callPlayerWhenFree();
    void startPlayer();
    void routineReturned();
    void goIdle();
    void writeRegisterFrame();
    bool cpuStopped();
    bool ranAway();

    atari::AtariMachine machine_;
    SapHeader header_;
    bool loaded_ = false;
    std::array<std::uint8_t, 0x10000> image_{};  // RAM as the blocks leave it
    std::vector<std::uint8_t> registerFrames_;   // TYPE R
    std::array<char, 128> error_{};

    int song_ = 0;
    bool failed_ = false;
    Routine main_ = Routine::kNone;  // what the tune's main line runs
    bool playerRunning_ = false;
    bool playerDue_ = false;
    bool sleeping_ = false;  // no routine runs and no IRQ can come: the CPU is not run
    Registers interrupted_;  // the main line while PLAYER runs
    std::int64_t mainStart_ = 0;
    std::int64_t playerStart_ = 0;
    std::int64_t nextTick_ = 0;
    std::int64_t tickCycles_ = 0;
    std::size_t nextFrame_ = 0;
    std::int64_t routineLimitCycles_ = 0;
};

}  // namespace nebrik
