// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder/atari/PokeyChip.h"

#include <algorithm>

namespace nebrik::atari {

namespace {

constexpr std::uint8_t kVolumeMask = 0x0F;
constexpr std::uint8_t kVolumeOnly = 0x10;
constexpr std::uint8_t kPureTone = 0x20;
constexpr std::uint8_t kPoly4 = 0x40;
constexpr std::uint8_t kNoPoly5Gate = 0x80;

using pokey::kAudctlHighPass1By3;
using pokey::kAudctlHighPass2By4;
using pokey::kAudctlPoly9;
// The AUDCTL bits that change how the dividers count.
constexpr std::uint8_t kAudctlCounting = pokey::kAudctlCh1FullClock | pokey::kAudctlCh3FullClock |
                                         pokey::kAudctlJoin12 | pokey::kAudctlJoin34 |
                                         pokey::kAudctlBase15kHz;

constexpr std::int64_t kPoly5Length = PokeyPolynomials::length(PokeyPolynomials::Kind::Poly5);

}  // namespace

PokeyChip::PokeyChip() : polys_(PokeyPolynomials::instance()), levels_(PokeyMixing::levels()) {}

void PokeyChip::connect(PokeyBandLimiter* output, int bus) { steps_.connect(output, bus); }

void PokeyChip::reset(std::int64_t cycle) {
    audf_.fill(0);
    audc_.fill(0);
    audctl_ = 0;
    skctl_ = 3;
    flipFlop_.fill(false);
    highPassLatch_.fill(false);
    held_.fill(0);
    initialising_ = false;
    polyStart_ = cycle;
    prescalerStart_ = cycle;
    volumeSum_ = 0;
    for (int unit = 0; unit < 4; ++unit) schedule(unit, cycle, periodTicks(unit));
    updateReloads();
    updateIdle();
}

// --- dividers -------------------------------------------------------------------------------

bool PokeyChip::counts(int unit) const { return !pokey::isJoinedLow(unit, audctl_); }

bool PokeyChip::isPairHigh(int unit) const { return pokey::isJoinedHigh(unit, audctl_); }

bool PokeyChip::fullClock(int unit) const {
    // A joined pair counts on its low channel's clock.
    return pokey::countsMachineCycles(isPairHigh(unit) ? unit - 1 : unit, audctl_);
}

std::int64_t PokeyChip::reloadExtra(int unit) const {
    if (!fullClock(unit)) return 1;
    return isPairHigh(unit) ? 7 : 4;
}

std::int64_t PokeyChip::periodCycles(int unit) const {
    return pokey::dividerPeriodCycles(unit, audf_, audctl_);
}

std::int64_t PokeyChip::periodTicks(int unit) const {
    return fullClock(unit) ? periodCycles(unit) : periodCycles(unit) / prescaler();
}

// The n-th prescaler tick after `after` (n >= 1). Ticks fall every 28 or 114 cycles counted
// from when the prescaler last started.
std::int64_t PokeyChip::prescalerTick(std::int64_t after, std::int64_t n) const {
    const std::int64_t period = prescaler();
    const std::int64_t ticksSoFar = (after - prescalerStart_) / period;
    return prescalerStart_ + (ticksSoFar + n) * period;
}

std::int64_t PokeyChip::remainingTicks(int unit, std::int64_t cycle) const {
    const std::int64_t next = next_[static_cast<std::size_t>(unit)];
    if (next == kNever) return held_[static_cast<std::size_t>(unit)];
    if (next <= cycle) return 0;
    if (fullClock(unit)) return next - cycle;
    return (next - prescalerTick(cycle, 1)) / prescaler() + 1;
}

// Sets the divider to underflow `ticks` ticks of its clock after `cycle`.
void PokeyChip::schedule(int unit, std::int64_t cycle, std::int64_t ticks) {
    const auto u = static_cast<std::size_t>(unit);
    held_[u] = 0;
    if (!counts(unit)) {
        next_[u] = kNever;
    } else if (fullClock(unit)) {
        next_[u] = cycle + ticks;
    } else if (initialising_) {
        next_[u] = kNever;
        held_[u] = ticks;
    } else {
        next_[u] = prescalerTick(cycle, std::max<std::int64_t>(ticks, 1));
    }
}

// --- polynomial counters and output flip-flops ----------------------------------------------

std::uint64_t PokeyChip::polySteps(std::int64_t cycle) const {
    return initialising_ ? 0 : static_cast<std::uint64_t>(cycle - polyStart_);
}

std::uint8_t PokeyChip::poly5(std::int64_t cycle) const {
    return polys_.bit(PokeyPolynomials::Kind::Poly5, polySteps(cycle));
}

std::uint8_t PokeyChip::noiseBit(std::uint8_t audc, std::int64_t cycle) const {
    using Kind = PokeyPolynomials::Kind;
    if (audc & kPoly4) return polys_.bit(Kind::Poly4, polySteps(cycle));
    return polys_.bit((audctl_ & kAudctlPoly9) ? Kind::Poly9 : Kind::Poly17, polySteps(cycle));
}

// Without a branch on the bits: with the 5-bit gate or noise they are random, and a
// mispredicted branch cost more than looking both bits up.
void PokeyChip::clockOutput(int unit, std::int64_t cycle) {
    const auto u = static_cast<std::size_t>(unit);
    const std::uint8_t audc = audc_[u];
    const unsigned before = flipFlop_[u] ? 1u : 0u;
    const unsigned clocked = ((audc & kNoPoly5Gate) ? 1u : 0u) | poly5(cycle);
    const unsigned pure = 0u - ((audc & kPureTone) ? 1u : 0u);  // all ones for a pure tone
    const unsigned candidate = ((before ^ 1u) & pure) | (noiseBit(audc, cycle) & ~pure);
    const unsigned after = before ^ ((candidate ^ before) & clocked);
    flipFlop_[u] = after != 0;
}

// --- running -------------------------------------------------------------------------------

void PokeyChip::advance(std::int64_t cycle) {
    for (;;) {
        // The next underflow, and the one after it of any other divider (or `cycle`), without
        // a branch on the order (two channels at close rates make it random).
        int unit = -1;
        std::int64_t first = cycle;
        std::int64_t second = cycle;
        const auto consider = [&](int u) {
            const auto i = static_cast<std::size_t>(u);
            const std::int64_t next = idle_[i] ? kNever : next_[i];
            second = std::min(second, std::max(first, next));
            unit = next < first ? u : unit;
            first = std::min(first, next);
        };
        // Channels 3 and 4 first: at a tick they share with 1 and 2, the latches take the
        // outputs from before the tick, as flip-flops clocked by one edge do.
        consider(2);
        consider(3);
        consider(0);
        consider(1);
        if (unit < 0) break;
        if (second - first > reload_[static_cast<std::size_t>(unit)] && runsAlone(unit)) {
            runAlone(unit, second);
        } else {
            underflow(unit, first);
        }
    }
    steps_.flush();
}

// A divider whose underflows change nothing but its own channel's output: no high-pass latch
// that is heard and no two-tone reload hangs on it.
bool PokeyChip::runsAlone(int unit) const {
    switch (unit) {
        case 0:
            return true;
        case 1:
            return !(twoTone() && counts(0));
        case 2:
            return !(audctl_ & kAudctlHighPass1By3);
        default:
            return !(audctl_ & kAudctlHighPass2By4) &&
                   !(joined34() && (audctl_ & kAudctlHighPass1By3));
    }
}

// Runs the underflows of `unit` before `until`, while no other divider underflows: the common
// case of one fast channel (noise or a high tone) against slow ones. The other channels' share
// of the level stands still meanwhile, so the step this channel makes when its output turns on
// or off is worked out once, and the polynomial counters are followed by index, not by
// remainder. The result is the same as underflow() called for each.
void PokeyChip::runAlone(int unit, std::int64_t until) {
    const auto u = static_cast<std::size_t>(unit);
    const std::int64_t period = reload_[u];
    std::int64_t cycle = next_[u];
    const std::uint8_t audc = audc_[u];
    const unsigned volume = audc & kVolumeMask;
    bool inverted = false;  // by a high-pass latch, which holds still too
    if (unit == 0 && (audctl_ & kAudctlHighPass1By3)) inverted = highPassLatch_[0];
    if (unit == 1 && (audctl_ & kAudctlHighPass2By4)) inverted = highPassLatch_[1];
    const bool volumeOnly = (audc & kVolumeOnly) != 0;
    bool flipFlop = flipFlop_[u];
    const int others =
        volumeSum_ - static_cast<int>(volumeOnly || (flipFlop != inverted) ? volume : 0);
    const float rise = levels_[static_cast<std::size_t>(others) + volume] -
                       levels_[static_cast<std::size_t>(others)];

    // A channel not heard runs for its state alone: steps of no height.
    const float height = (!volumeOnly && volume != 0) ? rise : 0.0f;
    // The step an output of 1 or 0 makes, by the output xor the latch.
    const float stepTo[2] = {inverted ? height : -height, inverted ? -height : height};
    std::int64_t last = cycle;
    if ((audc & kNoPoly5Gate) && (audc & kPureTone)) {
        // A square: every underflow turns the output over.
        for (; cycle < until; cycle += period) {
            flipFlop = !flipFlop;
            steps_.add(cycle, stepTo[flipFlop ? 1 : 0], height != 0.0f);
            last = cycle;
        }
    } else {
        using Kind = PokeyPolynomials::Kind;
        const Kind noiseKind =
            (audc & kPoly4) ? Kind::Poly4 : ((audctl_ & kAudctlPoly9) ? Kind::Poly9 : Kind::Poly17);
        const std::uint8_t* noise = polys_.sequence(noiseKind).data();
        const std::uint8_t* poly5 = polys_.sequence(Kind::Poly5).data();
        const std::uint64_t noiseLength = PokeyPolynomials::length(noiseKind);
        constexpr std::uint64_t poly5Length = PokeyPolynomials::length(Kind::Poly5);
        // Held in initialisation, the counters do not move.
        const std::uint64_t counted = polySteps(cycle);
        const auto stride = static_cast<std::uint64_t>(initialising_ ? 0 : period);
        std::uint64_t noiseAt = PokeyPolynomials::index(noiseKind, counted);
        std::uint64_t poly5At = PokeyPolynomials::index(Kind::Poly5, counted);
        const std::uint64_t noiseStride = PokeyPolynomials::index(noiseKind, stride);
        const std::uint64_t poly5Stride = PokeyPolynomials::index(Kind::Poly5, stride);
        // As bits (the sequences hold 0 and 1): an ungated channel is clocked on every
        // underflow; a pure tone turns over, else it takes the noise bit.
        const unsigned ungated = (audc & kNoPoly5Gate) ? 1u : 0u;
        const unsigned pure = (audc & kPureTone) ? 1u : 0u;
        unsigned bit = flipFlop ? 1u : 0u;
        for (; cycle < until; cycle += period) {
            const unsigned clocked = ungated | poly5[poly5At];
            const unsigned candidate = pure ? bit ^ 1u : noise[noiseAt];
            const unsigned next = bit ^ ((candidate ^ bit) & clocked);
            steps_.add(cycle, stepTo[next], (next != bit) & (height != 0.0f));
            bit = next;
            last = cycle;
            noiseAt += noiseStride;
            if (noiseAt >= noiseLength) noiseAt -= noiseLength;
            poly5At += poly5Stride;
            if (poly5At >= poly5Length) poly5At -= poly5Length;
        }
        flipFlop = bit != 0;
    }
    flipFlop_[u] = flipFlop;
    next_[u] = cycle;
    volumeSum_ = others + static_cast<int>(volumeOnly || (flipFlop != inverted) ? volume : 0);
    // The latches nobody hears meanwhile still follow the last underflow, as underflow() has it.
    if (unit == 2 || (unit == 3 && joined34())) {
        catchUp(0, last);
        highPassLatch_[0] = flipFlop_[0];
    }
    if (unit == 3) {
        catchUp(1, last);
        highPassLatch_[1] = flipFlop_[1];
    }
}

void PokeyChip::underflow(int unit, std::int64_t cycle) {
    const auto u = static_cast<std::size_t>(unit);
    next_[u] = cycle + reload_[u];
    clockOutput(unit, cycle);
    // A latch takes its channel's output as it stood before this cycle: an underflow of that
    // channel at the same tick comes after it (see advance()).
    if (unit == 2 || (unit == 3 && joined34())) {
        catchUp(0, cycle);
        highPassLatch_[0] = flipFlop_[0];
    }
    if (unit == 3) {
        catchUp(1, cycle);
        highPassLatch_[1] = flipFlop_[1];
    }
    // The reload changes no output; a channel 1 brought up to date here is not heard, or it
    // would have been stepped.
    if (unit == 1 && twoTone() && counts(0)) {
        catchUp(0, cycle + 1);
        schedule(0, cycle, periodTicks(0));
    }
    // Summed again whether or not anything moved: a branch on that would be as random as the
    // bits, and a sum that stays makes no step.
    updateLevel(cycle);
}

// Brings an unstepped divider up to `cycle`: its underflows before it are counted at once and
// its flip-flop set as they would have left it.
void PokeyChip::catchUp(int unit, std::int64_t cycle) {
    const auto u = static_cast<std::size_t>(unit);
    const std::int64_t first = next_[u];
    if (first >= cycle) return;  // also when not counting (kNever)
    const std::int64_t period = reload_[u];
    const std::int64_t count = (cycle - 1 - first) / period + 1;
    next_[u] = first + count * period;
    skipOutput(unit, first, period, count);
}

void PokeyChip::skipOutput(int unit, std::int64_t first, std::int64_t period, std::int64_t count) {
    const auto u = static_cast<std::size_t>(unit);
    const std::uint8_t audc = audc_[u];
    const std::int64_t last = first + (count - 1) * period;
    if (audc & kNoPoly5Gate) {
        if (audc & kPureTone) {
            flipFlop_[u] = flipFlop_[u] != ((count & 1) != 0);
        } else {
            flipFlop_[u] = noiseBit(audc, last) != 0;
        }
        return;
    }
    // Gated by the 5-bit poly: which underflows clock the flip-flop repeats every 31
    // underflows, as the poly's length is 31.
    if (audc & kPureTone) {
        std::int64_t clocksPerRound = 0;
        if (count >= kPoly5Length) {
            for (std::int64_t k = 0; k < kPoly5Length; ++k)
                clocksPerRound += poly5(first + k * period);
        }
        std::int64_t clocks = (count / kPoly5Length) * clocksPerRound;
        for (std::int64_t k = 0; k < count % kPoly5Length; ++k) clocks += poly5(first + k * period);
        flipFlop_[u] = flipFlop_[u] != ((clocks & 1) != 0);
        return;
    }
    for (std::int64_t k = count - 1; k >= 0 && k >= count - kPoly5Length; --k) {
        const std::int64_t at = first + k * period;
        if (poly5(at)) {
            flipFlop_[u] = noiseBit(audc, at) != 0;
            return;
        }
    }
}

void PokeyChip::catchUpAll(std::int64_t cycle) {
    for (int unit = 0; unit < 4; ++unit) {
        if (!idle_[static_cast<std::size_t>(unit)]) continue;
        catchUp(unit, cycle);
        // The latches of a filter nobody hears follow their channel.
        if (unit == 2 || (unit == 3 && joined34())) highPassLatch_[0] = flipFlop_[0];
        if (unit == 3) highPassLatch_[1] = flipFlop_[1];
    }
}

bool PokeyChip::audible(int channel) const {
    const std::uint8_t audc = audc_[static_cast<std::size_t>(channel)];
    return (audc & kVolumeMask) != 0 && !(audc & kVolumeOnly);
}

// Which dividers must be stepped: those whose underflows change what is heard now.
void PokeyChip::updateIdle() {
    const bool filter1 = (audctl_ & kAudctlHighPass1By3) && audible(0);
    const bool filter2 = (audctl_ & kAudctlHighPass2By4) && audible(1);
    idle_[0] = !(counts(0) && audible(0));
    idle_[1] = !(audible(1) || (twoTone() && counts(0) && audible(0)));
    idle_[2] = !(counts(2) && (audible(2) || filter1));
    idle_[3] = !(audible(3) || filter2 || (joined34() && filter1));
}

// --- registers -----------------------------------------------------------------------------

void PokeyChip::write(std::int64_t cycle, std::uint8_t reg, std::uint8_t value) {
    advance(cycle);
    catchUpAll(cycle);
    switch (reg & 0x0F) {
        case 0x00:
        case 0x02:
        case 0x04:
        case 0x06:
            audf_[static_cast<std::size_t>(reg >> 1)] = value;
            break;
        case 0x01:
        case 0x03:
        case 0x05:
        case 0x07:
            audc_[static_cast<std::size_t>(reg >> 1)] = value;
            break;
        case 0x08:
            setAudctl(cycle, value);
            break;
        case 0x09:
            restartDividers(cycle);
            break;
        case 0x0F:
            setSkctl(cycle, value);
            break;
        default:
            break;  // serial port, IRQs and pots make no sound
    }
    updateReloads();
    updateIdle();
    updateLevel(cycle);
    steps_.flush();
}

void PokeyChip::updateReloads() {
    for (int unit = 0; unit < 4; ++unit)
        reload_[static_cast<std::size_t>(unit)] = periodCycles(unit);
}

void PokeyChip::setAudctl(std::int64_t cycle, std::uint8_t value) {
    const std::uint8_t changed = audctl_ ^ value;
    if (!(changed & kAudctlCounting)) {
        audctl_ = value;
        return;
    }
    // Each divider keeps its count through a change of clock; joining or splitting a pair
    // reloads the dividers whose role changed.
    std::array<std::int64_t, 4> counter{};
    std::array<bool, 4> wasCounting{};
    std::array<bool, 4> wasPairHigh{};
    for (int unit = 0; unit < 4; ++unit) {
        const auto u = static_cast<std::size_t>(unit);
        wasCounting[u] = counts(unit);
        wasPairHigh[u] = isPairHigh(unit);
        counter[u] = std::max<std::int64_t>(remainingTicks(unit, cycle) - reloadExtra(unit), 0);
    }
    audctl_ = value;
    for (int unit = 0; unit < 4; ++unit) {
        const auto u = static_cast<std::size_t>(unit);
        const bool sameRole = wasCounting[u] == counts(unit) && wasPairHigh[u] == isPairHigh(unit);
        schedule(unit, cycle, sameRole ? counter[u] + reloadExtra(unit) : periodTicks(unit));
    }
}

void PokeyChip::restartDividers(std::int64_t cycle) {
    for (int unit = 0; unit < 4; ++unit) schedule(unit, cycle, periodTicks(unit));
}

void PokeyChip::setSkctl(std::int64_t cycle, std::uint8_t value) {
    const bool wasInitialising = initialising_;
    const bool initialising = (value & 0x03) == 0;
    skctl_ = value;
    if (initialising == wasInitialising) return;
    if (initialising) {
        // The prescaler stops: dividers on it keep their count until it runs again.
        for (int unit = 0; unit < 4; ++unit) {
            const auto u = static_cast<std::size_t>(unit);
            if (!counts(unit) || fullClock(unit)) continue;
            held_[u] = remainingTicks(unit, cycle);
            next_[u] = kNever;
        }
        initialising_ = true;
        return;
    }
    initialising_ = false;
    polyStart_ = cycle;
    prescalerStart_ = cycle;
    for (int unit = 0; unit < 4; ++unit) {
        const auto u = static_cast<std::size_t>(unit);
        if (!counts(unit) || fullClock(unit)) continue;
        schedule(unit, cycle, held_[u]);
    }
}

std::uint8_t PokeyChip::random(std::int64_t cycle) const {
    const auto kind =
        (audctl_ & kAudctlPoly9) ? PokeyPolynomials::Kind::Poly9 : PokeyPolynomials::Kind::Poly17;
    return polys_.randomByte(kind, polySteps(cycle));
}

// --- output --------------------------------------------------------------------------------

namespace {

// A channel's volume when its output bit (or volume-only mode) is on, else 0, without a branch.
unsigned gatedVolume(unsigned audc, unsigned bit) {
    const unsigned on = bit | ((audc & kVolumeOnly) >> 4);
    return (audc & kVolumeMask) & (0u - on);
}

}  // namespace

// Without branches: with noise the channels' bits are random, and a mispredicted branch per
// channel and underflow cost more than the arithmetic. Four plain variables rather than an
// array: the compiler would assemble the array in memory and read it back piecewise.
void PokeyChip::updateLevel(std::int64_t cycle) {
    const unsigned filter1 = (audctl_ & kAudctlHighPass1By3) ? 1u : 0u;
    const unsigned filter2 = (audctl_ & kAudctlHighPass2By4) ? 1u : 0u;
    const unsigned bit0 = (flipFlop_[0] ? 1u : 0u) ^ (filter1 & (highPassLatch_[0] ? 1u : 0u));
    const unsigned bit1 = (flipFlop_[1] ? 1u : 0u) ^ (filter2 & (highPassLatch_[1] ? 1u : 0u));
    const unsigned bit2 = flipFlop_[2] ? 1u : 0u;
    const unsigned bit3 = flipFlop_[3] ? 1u : 0u;
    const unsigned sum = gatedVolume(audc_[0], bit0) + gatedVolume(audc_[1], bit1) +
                         gatedVolume(audc_[2], bit2) + gatedVolume(audc_[3], bit3);
    const int newSum = static_cast<int>(sum);
    const float delta =
        levels_[static_cast<std::size_t>(newSum)] - levels_[static_cast<std::size_t>(volumeSum_)];
    steps_.add(cycle, delta, newSum != volumeSum_);
    volumeSum_ = newSum;
}

}  // namespace nebrik::atari
