// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns level steps at machine cycles into 16-bit stereo samples without aliasing.
//
// POKEY's output is piecewise constant: it only moves when a channel's output or a volume
// changes, at whole machine cycles (1.77 or 1.79 MHz). Each such step is added to the sample
// stream as a band-limited step (a "BLEP"): instead of the step itself, the derivative of a
// low-passed step, i.e. a windowed-sinc impulse, is added at the step's exact fractional sample
// position into a buffer of differences, and the output is the running sum of that buffer.
// Whatever the tone's frequency, nothing above the kernel's stop band reaches the samples, so a
// tone at 443 kHz or 30 kHz does not fold back into the audible band.
//
// The kernel: 32 taps, Kaiser window (beta 10), -6 dB at 20 kHz for 44.1 kHz output (the
// cutoff scales with the rate), pass band flat to about 16 kHz, stop band from about 24.5 kHz;
// 1024 sub-sample phases with linear interpolation between neighbours (fewer phases leave a
// timing error that shows as aliases: 256 gave -84 dB, 1024 gives -101 dB for a 221 kHz
// square against an audible one of the same volume). Latency: 16 samples.
//
// After the sum, the machine's output stage: a one-pole high-pass at 5 Hz that takes the DC
// away (POKEY's output sits between 0 and a positive level), then scaling to 16 bits. The
// high-pass of a running sum is a leaky sum of its differences, y[n] = d[n] + pole * y[n-1],
// so the differences in the buffer feed the filter directly.
//
// Time: cycles count from the origin given to reset(). A cycle's sample position is
// (cycle - origin) * rate / clock, computed exactly in integers (the clock in half hertz, so
// NTSC's 1,789,772.5 Hz is exact) for the first cycle of every span of 2^16 cycles, so no
// error builds up however long a tune plays, up to about 10^14 cycles (680 days); a step's
// place within its span is a fixed-point product, late by at most a sixty-fourth of a phase. Sample
// n is final once every step before the time of sample n + 1 is in: framesReady(cycle) counts them.
//
// Three buses, summed at the output: one heard on both sides, one left only, one right only,
// so a mono chip costs one kernel per step, not two. Everything is allocated at construction;
// addStep(), addSteps() and read() neither allocate nor lock.
#include <cstdint>
#include <vector>

namespace nebrik::atari {

class PokeyBandLimiter {
public:
    enum Bus : int { kBoth = 0, kLeft = 1, kRight = 2 };
    static constexpr int kTaps = 32;
    // Steps are added in blocks of this many elements from an aligned start (see the kernel
    // table), each spanning kWindow elements.
    static constexpr int kAlignment = 8;
    static_assert((kAlignment & (kAlignment - 1)) == 0, "blocks are found by masking");
    static constexpr int kWindow = kTaps + kAlignment;
    static constexpr int kKernelRow = 2 * (kAlignment + kTaps);
    static constexpr int kPhaseBits = 10;
    static constexpr int kPhases = 1 << kPhaseBits;
    static constexpr double kCutoffRatio = 20000.0 / 44100.0;  // of the output rate
    static constexpr double kDcCutoffHz = 5.0;
    static constexpr double kFullScale = 24000.0;  // output for a level of 1.0

    // `capacityFrames`: how many frames may be produced between two reads; steps later than
    // that are kept in the level but lose their timing (put at the buffer's end).
    PokeyBandLimiter(double clockHz, int sampleRateHz, int capacityFrames);

    // Silence, a fresh DC filter, and cycle `originCycle` at the start of frame 0.
    void reset(std::int64_t originCycle);

    // The level of `bus` changes by `delta` (1.0 = full scale) at machine cycle `cycle`.
    // Cycles must not lie before the frames already read.
    void addStep(std::int64_t cycle, int bus, float delta);
    // The same as addStep() for each of `count` steps of `bus` (cycles in order), in one call:
    // a channel that steps many times between other events hands them over together.
    void addSteps(int bus, const std::int64_t* cycles, const float* deltas, int count);

    // Frames complete once the machine has reached `cycle` and not yet read.
    int framesReady(std::int64_t cycle) const;
    // The first cycle by which `frames` more frames than read so far are complete.
    std::int64_t cycleForFrames(int frames) const;

    // Takes the next `frames` frames (at most framesReady()) as interleaved left/right int16.
    void read(std::int16_t* stereoOut, int frames);

    std::int64_t framesRead() const { return readFrame_; }
    std::int64_t numerator() const { return rateTimesTwo_; }
    std::int64_t denominator() const { return clockTimesTwo_; }

private:
    // Where a step lands: the first element it adds to, the kernel's row for its phase and
    // how far it lies towards the next phase.
    struct Place {
        int block;
        const float* window;
        float weight;
    };

    static std::int16_t toSample(double level);
    Place place(std::int64_t cycle);
    void placeSpan(std::int64_t span);
    void readCentre(std::int16_t* stereoOut, int frames);
    void readStereo(std::int16_t* stereoOut, int frames);

    std::int64_t rateTimesTwo_;
    std::int64_t clockTimesTwo_;
    int capacity_;
    double dcPole_;
    std::uint64_t framesPerCycleFixed_;  // the output rate over the clock, 32 fraction bits
    std::int64_t origin_ = 0;
    std::int64_t readFrame_ = 0;  // absolute index of buffer element 0
    // The span of 2^16 cycles of the last step, and where it starts (see addStep()).
    static constexpr int kSpanBits = 16;
    static constexpr std::int64_t kSpanMask = (std::int64_t{1} << kSpanBits) - 1;
    std::int64_t span_ = 0;
    std::int64_t spanFrame_ = 0;
    std::uint64_t spanFraction_ = 0;
    int used_ = 0;  // elements from 0 that may hold non-zero values
    std::vector<float> buses_[3];
    float* bus_[3] = {};  // where each bus starts in its vector, aligned to kAlignment floats
    bool busUsed_[3] = {false, false, false};  // which buses have had a step since reset
    double highPassed_[2] = {0.0, 0.0};        // the output stage's last left and right
    const float* kernel_;  // per phase: zeros, kTaps taps, zeros, kTaps slopes (kKernelRow)
};

}  // namespace nebrik::atari
