// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One POKEY's sound: four dividers, their output flip-flops, the polynomial counters, the
// high-pass flip-flops and the mixed output, run from machine cycle to machine cycle.
//
// Event-driven: instead of stepping the chip every cycle, each divider keeps the cycle of its
// next underflow, and the chip jumps from one underflow to the next. Between underflows
// nothing audible happens. A divider whose underflows nobody can hear (its channel silent or
// in volume-only mode, and no filter or two-tone partner depending on it) is not stepped at
// all; before any register write it is brought up to date in one go (its output flip-flop
// worked out from the number of underflows and the polynomial counters), so a silent channel
// costs nothing however fast it counts.
//
// What is modelled:
// - Clocks: 64 kHz (every 28 cycles) or 15 kHz (every 114, AUDCTL bit 0) from a prescaler,
//   or every cycle for channels 1 and 3 (AUDCTL bits 6 and 5). Periods: AUDF+1 ticks, AUDF+4
//   cycles at the full clock, AUDF+7 for a joined pair at the full clock.
// - Joined pairs (AUDCTL bits 4 and 3): the high channel carries the 16-bit divider and the
//   output; the low channel's flip-flop stands still (tunes silence it).
// - A new AUDF takes effect at the divider's next reload. STIMER reloads all dividers.
// - Distortions (AUDC bits 7-5): without bit 7 the flip-flop is clocked only when the 5-bit
//   poly's bit is one; bit 5 toggles (square), else bit 6 takes the 4-bit poly's bit, else the
//   17-bit (or 9-bit, AUDCTL bit 7) poly's bit. The polys step every cycle; a channel samples
//   them at its underflow. Switching 17/9 bits keeps the count, not the register contents.
// - Volume-only (AUDC bit 4): the channel's volume goes out whatever the flip-flop says.
// - High-pass (AUDCTL bits 2 and 1): channel 3's underflow latches channel 1's output (4's
//   latches 2's) and the channel plays its output xor the latch. With 3+4 joined, the pair's
//   underflow clocks both latches. On a tick both channels share, the latch takes the output
//   from before the tick, so a filtered tone with a clock of one tick plays a pulse a tick wide
//   at each of its edges (tunes use this for a quiet, thin version of the tone).
// - Two-tone (SKCTL bit 3): channel 2's underflow reloads channel 1's divider.
// - SKCTL bits 0-1 = 0 (initialisation): the poly counters and the 15/64 kHz prescaler are
//   held; dividers on those clocks stop where they are, full-clock dividers keep going. On
//   leaving it the polys start again from their reset state (RANDOM reads $FF meanwhile).
// - Output: PokeyMixing's measured curve of the sum of the volumes of the channels at one.
#include <array>
#include <cstdint>

#include "decoder/atari/PokeyBandLimiter.h"
#include "decoder/atari/PokeyMixing.h"
#include "decoder/atari/PokeyPolynomials.h"
#include "decoder/atari/PokeyStepBatch.h"
#include "decoder/atari/PokeyTiming.h"

namespace nebrik::atari {

class PokeyChip {
public:
    PokeyChip();

    // Level changes go to `bus` of `output` (set once, before reset()).
    void connect(PokeyBandLimiter* output, int bus);

    // The subsong-start state at `cycle`: AUDF, AUDC and AUDCTL 0, SKCTL 3, outputs low.
    void reset(std::int64_t cycle);

    // Runs every underflow before `cycle`. Cycles never go backwards.
    void advance(std::int64_t cycle);

    // A register write at `cycle` (runs the chip up to it first).
    void write(std::int64_t cycle, std::uint8_t reg, std::uint8_t value);

    // RANDOM as read at `cycle`.
    std::uint8_t random(std::int64_t cycle) const;

    // The current volume sum behind the output (0-60).
    int volumeSum() const { return volumeSum_; }

private:
    static constexpr std::int64_t kNever = INT64_MAX;

    bool joined34() const { return (audctl_ & pokey::kAudctlJoin34) != 0; }
    bool twoTone() const { return (skctl_ & 0x08) != 0; }
    // A divider that counts on its own (not the low half of a joined pair).
    bool counts(int unit) const;
    bool fullClock(int unit) const;
    bool isPairHigh(int unit) const;
    int prescaler() const { return pokey::baseTickCycles(audctl_); }
    // Reload value in ticks of the divider's clock.
    std::int64_t periodTicks(int unit) const;
    std::int64_t periodCycles(int unit) const;
    std::int64_t reloadExtra(int unit) const;
    std::int64_t prescalerTick(std::int64_t after, std::int64_t n) const;
    std::int64_t remainingTicks(int unit, std::int64_t cycle) const;
    void schedule(int unit, std::int64_t cycle, std::int64_t ticks);

    std::uint64_t polySteps(std::int64_t cycle) const;
    std::uint8_t poly5(std::int64_t cycle) const;
    std::uint8_t noiseBit(std::uint8_t audc, std::int64_t cycle) const;
    // Clocks the output flip-flop of `unit`.
    void clockOutput(int unit, std::int64_t cycle);

    void underflow(int unit, std::int64_t cycle);
    bool runsAlone(int unit) const;
    void runAlone(int unit, std::int64_t until);
    void catchUp(int unit, std::int64_t cycle);
    void catchUpAll(std::int64_t cycle);
    void skipOutput(int unit, std::int64_t first, std::int64_t period, std::int64_t count);
    void updateIdle();
    void updateReloads();
    bool audible(int channel) const;

    void setAudctl(std::int64_t cycle, std::uint8_t value);
    void setSkctl(std::int64_t cycle, std::uint8_t value);
    void restartDividers(std::int64_t cycle);
    void updateLevel(std::int64_t cycle);

    const PokeyPolynomials& polys_;
    PokeyMixing::Levels levels_;
    // Steps not yet in the output: every public call that makes some flushes them before it
    // returns.
    PokeyStepBatch steps_;

    pokey::Audf audf_{};
    std::array<std::uint8_t, 4> audc_{};
    std::uint8_t audctl_ = 0;
    std::uint8_t skctl_ = 3;
    std::array<bool, 4> flipFlop_{};
    std::array<bool, 2> highPassLatch_{};  // for channels 1 and 2
    std::array<std::int64_t, 4> next_{};   // next underflow, kNever when not counting
    std::array<std::int64_t, 4> held_{};   // ticks left while the prescaler is held
    // Cycles from one underflow to the next as AUDF and AUDCTL stand (taken at each reload).
    std::array<std::int64_t, 4> reload_{};
    std::array<bool, 4> idle_{};
    bool initialising_ = false;
    std::int64_t polyStart_ = 0;
    std::int64_t prescalerStart_ = 0;
    int volumeSum_ = 0;
};

}  // namespace nebrik::atari
