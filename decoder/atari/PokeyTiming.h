// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How long POKEY's four dividers count, in machine cycles, for given AUDF and AUDCTL values.
// Shared by the machine (its timer IRQs come every divider period) and by the sound chip (a
// channel's output flips every divider period). Pure functions; no state, no Qt.
#include <array>
#include <cstdint>

namespace nebrik::atari::pokey {

// AUDCTL ($D208) bits.
inline constexpr std::uint8_t kAudctlBase15kHz = 0x01;     // base clock 15 kHz instead of 64 kHz
inline constexpr std::uint8_t kAudctlHighPass2By4 = 0x02;  // channel 2 filtered by channel 4
inline constexpr std::uint8_t kAudctlHighPass1By3 = 0x04;  // channel 1 filtered by channel 3
inline constexpr std::uint8_t kAudctlJoin34 = 0x08;        // channels 3+4 one 16-bit divider
inline constexpr std::uint8_t kAudctlJoin12 = 0x10;        // channels 1+2 one 16-bit divider
inline constexpr std::uint8_t kAudctlCh3FullClock = 0x20;  // channel 3 counts machine cycles
inline constexpr std::uint8_t kAudctlCh1FullClock = 0x40;  // channel 1 counts machine cycles
inline constexpr std::uint8_t kAudctlPoly9 = 0x80;         // 9-bit noise instead of 17-bit

// The base clocks are the machine clock divided down: 64 kHz is clock/28, 15 kHz is clock/114
// (one tick a scan line).
inline constexpr int kCyclesPer64kHzTick = 28;
inline constexpr int kCyclesPer15kHzTick = 114;

using Audf = std::array<std::uint8_t, 4>;  // AUDF1..AUDF4; channels are numbered 0..3 below

constexpr int baseTickCycles(std::uint8_t audctl) {
    return (audctl & kAudctlBase15kHz) != 0 ? kCyclesPer15kHzTick : kCyclesPer64kHzTick;
}

// Only channels 1 and 3 (0 and 2 here) can count the machine clock itself.
constexpr bool countsMachineCycles(int channel, std::uint8_t audctl) {
    return (channel == 0 && (audctl & kAudctlCh1FullClock) != 0) ||
           (channel == 2 && (audctl & kAudctlCh3FullClock) != 0);
}

// In a joined pair the even channel (1 or 3) is the low byte and the odd one (2 or 4) the high
// byte; the pair counts with the low channel's clock and sounds on the high channel.
constexpr bool isJoinedHigh(int channel, std::uint8_t audctl) {
    return (channel == 1 && (audctl & kAudctlJoin12) != 0) ||
           (channel == 3 && (audctl & kAudctlJoin34) != 0);
}

constexpr bool isJoinedLow(int channel, std::uint8_t audctl) {
    return (channel == 0 && (audctl & kAudctlJoin12) != 0) ||
           (channel == 2 && (audctl & kAudctlJoin34) != 0);
}

// Machine cycles between two underflows of channel `channel` (0..3). A channel counting machine
// cycles reloads with a delay: its period is AUDF+4 alone and AUDF+7 as a joined pair;
// otherwise a period is AUDF+1 ticks of the base clock. The low channel of a joined pair is
// given its own 8-bit period (its underflows carry into the high byte and are not heard).
constexpr std::int64_t dividerPeriodCycles(int channel, const Audf& audf, std::uint8_t audctl) {
    if (isJoinedHigh(channel, audctl)) {
        const int low = channel - 1;
        const std::int64_t divisor = audf[static_cast<std::size_t>(low)] +
                                     256 * std::int64_t{audf[static_cast<std::size_t>(channel)]};
        return countsMachineCycles(low, audctl) ? divisor + 7
                                                : (divisor + 1) * baseTickCycles(audctl);
    }
    const std::int64_t divisor = audf[static_cast<std::size_t>(channel)];
    return countsMachineCycles(channel, audctl) ? divisor + 4
                                                : (divisor + 1) * baseTickCycles(audctl);
}

}  // namespace nebrik::atari::pokey
