// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the machine sees of its POKEY chips: register writes and reads at machine cycles. The
// machine keeps the timers and their IRQs itself (it sees every AUDF, AUDCTL, STIMER and IRQEN
// write); behind this port sits either the sound chip or, in tests, a recorder of the writes.
// Plain C++; no Qt. Called only on the thread that runs the machine.
#include <cstdint>

namespace nebrik::atari {

class PokeyPort {
public:
    virtual ~PokeyPort() = default;
    // A write of `value` to register `reg` (0-15) of chip `chip` (0 = left/mono, 1 = the second
    // chip of STEREO tunes) at machine cycle `cycle`. Cycles never go backwards.
    virtual void pokeyWrite(std::int64_t cycle, int chip, std::uint8_t reg, std::uint8_t value) = 0;
    // RANDOM ($D20A) of chip `chip` as read at `cycle`: the poly counter's current bits.
    virtual std::uint8_t pokeyRandom(std::int64_t cycle, int chip) = 0;
};

}  // namespace nebrik::atari
