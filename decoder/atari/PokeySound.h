// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound of the machine under a SAP tune: one POKEY (two for STEREO tunes), the COVOX DACs
// and GTIA's console speaker, mixed and band-limited to 16-bit stereo at the output rate.
//
// Contract:
// - Time is the machine's cycle count. reset(cycle) starts a subsong at `cycle`; that cycle is
//   the start of output frame 0. All calls then give non-decreasing cycles, and no write may
//   come earlier than the cycle of the last render().
// - The machine calls pokeyWrite()/covoxWrite()/consolSpeaker() at the cycle of each write, and
//   pokeyRandom() for RANDOM reads. Between renders it may run up to `maxBlockFrames` frames'
//   worth of cycles (one second by default).
// - render(untilCycle, out, maxFrames) runs the chips to `untilCycle` and writes the frames
//   complete by then (at most maxFrames; the rest wait for the next call) as interleaved
//   left/right int16, returning their number. Frame n covers the cycles from n * clock / rate
//   on; the ratio is kept exactly in integers, so nothing drifts over long runs.
//   cycleForFrames(n) tells how far to run the machine for n more frames.
// - Left = chip 0, right = chip 1 for stereo; a mono tune's chip 0 is heard on both sides
//   (and chip-1 writes on a mono machine go to chip 0, whose registers mirror there).
// - COVOX: four 8-bit DACs, 0 and 3 left, 1 and 2 right; 128 is silence. Full swing of one
//   DAC is the swing of one POKEY channel at volume 15.
// - Everything is allocated at construction; rendering and the writes neither allocate nor
//   lock, so render() may run on the audio thread.
// Plain C++; no Qt. One instance per thread.
#include <array>
#include <cstdint>

#include "decoder/atari/PokeyBandLimiter.h"
#include "decoder/atari/PokeyChip.h"
#include "decoder/atari/PokeyPort.h"

namespace nebrik::atari {

class PokeySound final : public PokeyPort {
public:
    static constexpr double kPalClockHz = 1773447.0;
    static constexpr double kNtscClockHz = 1789772.5;

    PokeySound(double clockHz, int sampleRateHz, bool stereo, int maxBlockFrames = 0);

    // The subsong-start state at `cycle`: silence, AUDF/AUDC/AUDCTL 0, SKCTL 3, DACs at 128.
    void reset(std::int64_t cycle = 0);

    void pokeyWrite(std::int64_t cycle, int chip, std::uint8_t reg, std::uint8_t value) override;
    std::uint8_t pokeyRandom(std::int64_t cycle, int chip) override;

    // COVOX DAC `dac` (0-3) set to `value` at `cycle`.
    void covoxWrite(std::int64_t cycle, int dac, std::uint8_t value);
    // GTIA's CONSOL bit 3 (the speaker's line) at `cycle`.
    void consolSpeaker(std::int64_t cycle, bool high);

    int render(std::int64_t untilCycle, std::int16_t* stereoOut, int maxFrames);
    std::int64_t cycleForFrames(int frames) const { return output_.cycleForFrames(frames); }

    bool stereo() const { return stereo_; }
    double clockHz() const { return clockHz_; }
    int sampleRate() const { return sampleRate_; }

private:
    PokeyChip& chip(int index) { return chips_[stereo_ && index == 1 ? 1 : 0]; }

    double clockHz_;
    int sampleRate_;
    bool stereo_;
    PokeyBandLimiter output_;
    std::array<PokeyChip, 2> chips_;
    float covoxStep_;     // one DAC step: 256 of them swing as far as a channel at volume 15
    float speakerLevel_;  // the speaker's click, about as loud as a channel at volume 8
    std::array<std::uint8_t, 4> covox_{};
    bool speakerHigh_ = true;
};

}  // namespace nebrik::atari
