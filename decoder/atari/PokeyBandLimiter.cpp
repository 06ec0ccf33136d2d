// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder/atari/PokeyBandLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

// The hot loops get a clone with AVX2 (eight float lanes instead of four), chosen when the
// program loads where the processor has it. The choice is made by a resolver the dynamic loader
// runs before ThreadSanitizer's runtime is up, and its instrumented resolver crashes there, so
// that build keeps the plain loops.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define NEBRIK_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define NEBRIK_AVX2_CLONES
#endif

namespace nebrik::atari {

namespace {

constexpr double kKaiserBeta = 10.0;

// Modified Bessel function of the first kind, order 0 (for the Kaiser window).
double besselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

// The band-limited impulse at time `t` samples from its centre.
double windowedSinc(double t) {
    constexpr double halfWidth = PokeyBandLimiter::kTaps / 2.0;
    const double r = t / halfWidth;
    if (r <= -1.0 || r >= 1.0) return 0.0;
    const double window = besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / besselI0(kKaiserBeta);
    const double fc = PokeyBandLimiter::kCutoffRatio;
    const double x = 2.0 * fc * t;
    const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    return 2.0 * fc * sinc * window;
}

// Per phase, the kernel's taps, then their slopes towards the next phase, each behind
// kAlignment zeros (the table ends with zeros too). A step whose first element is r past an
// aligned block reads the kWindow = kTaps + kAlignment values from r before its taps (zeros,
// taps, zeros) and adds them from the block on: the buffer is always read and written in the
// same aligned blocks, so each block's load finds the last step's store of the same block,
// where a load straddling two stores would wait for both to reach the cache.
struct KernelTable {
    static constexpr int kTaps = PokeyBandLimiter::kTaps;
    static constexpr int kPad = PokeyBandLimiter::kAlignment;
    static constexpr int kRow = PokeyBandLimiter::kKernelRow;  // zeros, taps, zeros, slopes
    std::vector<float> rows;

    KernelTable() {
        constexpr int phases = PokeyBandLimiter::kPhases;
        std::vector<double> kernel(static_cast<std::size_t>((phases + 1) * kTaps));
        for (int p = 0; p <= phases; ++p) {
            // A step at fraction f of a sample lands on taps k at times k - f - (taps/2 - 1).
            const double f = static_cast<double>(p) / phases;
            double sum = 0.0;
            for (int k = 0; k < kTaps; ++k) {
                const double v = windowedSinc(k - f - (kTaps / 2 - 1));
                kernel[static_cast<std::size_t>(p * kTaps + k)] = v;
                sum += v;
            }
            // Each row sums to exactly one, so a step's final height is exact.
            for (int k = 0; k < kTaps; ++k) kernel[static_cast<std::size_t>(p * kTaps + k)] /= sum;
        }
        rows.assign(static_cast<std::size_t>(phases * kRow + kPad), 0.0f);
        for (int p = 0; p < phases; ++p) {
            for (int k = 0; k < kTaps; ++k) {
                const auto at = static_cast<std::size_t>(p * kTaps + k);
                const auto tap = static_cast<std::size_t>(p * kRow + kPad + k);
                rows[tap] = static_cast<float>(kernel[at]);
                rows[tap + kPad + kTaps] = static_cast<float>(kernel[at + kTaps] - kernel[at]);
            }
        }
    }
};

const KernelTable& kernelTable() {
    static const KernelTable table;
    return table;
}

// One step's kernel, interpolated between two phases, added where it lands (`out` is its
// block, `window` its taps as KernelTable has them). The buffer and the table never overlap;
// saying so lets the one loop compile to vector instructions without a copy through a local
// array.
NEBRIK_AVX2_CLONES
void addKernel(float* __restrict out, const float* __restrict window, float delta, float weight) {
    constexpr int size = PokeyBandLimiter::kWindow;
    const float* __restrict slope = window + size;
    const float deltaSlope = delta * weight;
    for (int k = 0; k < size; ++k) out[k] += delta * window[k] + deltaSlope * slope[k];
}

// Several steps' kernels: one call (through the clone's dispatch) for all of them. Most of a
// busy tune's time goes here.
NEBRIK_AVX2_CLONES
void addKernels(float* __restrict out, const int* blocks, const float* const* windows,
                const float* deltas, const float* weights, int count) {
    constexpr int size = PokeyBandLimiter::kWindow;
    for (int i = 0; i < count; ++i) {
        float* __restrict at = out + blocks[i];
        const float* __restrict window = windows[i];
        const float* __restrict slope = window + size;
        const float delta = deltas[i];
        const float deltaSlope = delta * weights[i];
        for (int k = 0; k < size; ++k) at[k] += delta * window[k] + deltaSlope * slope[k];
    }
}

}  // namespace

PokeyBandLimiter::PokeyBandLimiter(double clockHz, int sampleRateHz, int capacityFrames)
    : rateTimesTwo_(2 * static_cast<std::int64_t>(sampleRateHz)),
      clockTimesTwo_(std::llround(clockHz * 2.0)),
      capacity_(std::max(capacityFrames, 1)),
      dcPole_(std::exp(-2.0 * std::numbers::pi * kDcCutoffHz / sampleRateHz)),
      framesPerCycleFixed_((static_cast<std::uint64_t>(rateTimesTwo_) << 32) /
                               static_cast<std::uint64_t>(clockTimesTwo_) +
                           1),
      kernel_(kernelTable().rows.data()) {
    // Room for a window from the last block, and for moving the start to an aligned address.
    for (int b = 0; b < 3; ++b) {
        auto& bus = buses_[b];
        bus.assign(static_cast<std::size_t>(capacity_ + kWindow + 2 * kAlignment), 0.0f);
        const auto address = reinterpret_cast<std::uintptr_t>(bus.data());
        constexpr std::uintptr_t bytes = kAlignment * sizeof(float);
        const auto skip =
            static_cast<std::size_t>(((bytes - address % bytes) % bytes) / sizeof(float));
        bus_[b] = bus.data() + skip;
    }
}

void PokeyBandLimiter::reset(std::int64_t originCycle) {
    origin_ = originCycle;
    readFrame_ = 0;
    used_ = 0;
    for (auto& bus : buses_) std::fill(bus.begin(), bus.end(), 0.0f);
    for (bool& b : busUsed_) b = false;
    for (double& y : highPassed_) y = 0.0;
    placeSpan(0);
}

void PokeyBandLimiter::addStep(std::int64_t cycle, int bus, float delta) {
    const Place p = place(cycle);
    addKernel(bus_[bus] + p.block, p.window, delta, p.weight);
    used_ = std::max(used_, p.block + kWindow);
    busUsed_[bus] = true;
}

void PokeyBandLimiter::addSteps(int bus, const std::int64_t* cycles, const float* deltas,
                                int count) {
    constexpr int kBatch = 64;
    int blocks[kBatch];
    const float* windows[kBatch];
    float weights[kBatch];
    for (int first = 0; first < count; first += kBatch) {
        const int n = std::min(kBatch, count - first);
        for (int i = 0; i < n; ++i) {
            const Place p = place(cycles[first + i]);
            blocks[i] = p.block;
            windows[i] = p.window;
            weights[i] = p.weight;
        }
        addKernels(bus_[bus], blocks, windows, deltas + first, weights, n);
        // In order of cycles, the last lands furthest (or at the clamp, as far as any can).
        if (n > 0) used_ = std::max(used_, blocks[n - 1] + kWindow);
    }
    if (count > 0) busUsed_[bus] = true;
}

// Inlined into the loop over a batch: a call a step cost as much as the placing.
[[gnu::always_inline]] inline PokeyBandLimiter::Place PokeyBandLimiter::place(std::int64_t cycle) {
    // Where the step lands, in frames with 32 fraction bits: the place of the start of its
    // span of 2^16 cycles, plus a fixed-point product for the cycles since. Both are rounded
    // up, by at most 2^-32 frame a cycle (a sixty-fourth of a phase by the span's end), and the
    // place depends on the cycle alone, however the output is pulled.
    const std::int64_t since = std::max(cycle, origin_) - origin_;
    const std::int64_t span = since >> kSpanBits;
    if (span != span_) placeSpan(span);
    const std::uint64_t within =
        spanFraction_ + static_cast<std::uint64_t>(since & kSpanMask) * framesPerCycleFixed_;
    const std::int64_t frame = spanFrame_ + static_cast<std::int64_t>(within >> 32);
    // Steps beyond the buffer (a caller that did not read in time) keep the level right but
    // lose their place; steps before the read position cannot be placed any more.
    const auto index = static_cast<int>(std::clamp<std::int64_t>(frame - readFrame_, 0, capacity_));
    constexpr int kWeightBits = 32 - kPhaseBits;
    const auto phase = static_cast<int>((within >> kWeightBits) & (kPhases - 1));
    const auto weight = static_cast<float>(within & ((1u << kWeightBits) - 1)) *
                        (1.0f / static_cast<float>(1u << kWeightBits));
    const int shift = index & (kAlignment - 1);  // the index is never negative
    // The window starts `shift` elements before the phase's taps.
    return {index - shift, kernel_ + phase * kKernelRow + kAlignment - shift, weight};
}

// The exact place of the first cycle of `span`: its frame, and how far into that frame it
// lies in 32 fraction bits.
void PokeyBandLimiter::placeSpan(std::int64_t span) {
    span_ = span;
    const std::int64_t position = (span << kSpanBits) * rateTimesTwo_;
    spanFrame_ = position / clockTimesTwo_;
    // The remainder is below the doubled clock (under 2^23), so the shift stays in range.
    const auto remainder = static_cast<std::uint64_t>(position - spanFrame_ * clockTimesTwo_);
    // Rounded up, as the ratio is: a place never comes out earlier than the exact one, which
    // could put a step into a frame already read.
    spanFraction_ = ((remainder << 32) + static_cast<std::uint64_t>(clockTimesTwo_) - 1) /
                    static_cast<std::uint64_t>(clockTimesTwo_);
}

int PokeyBandLimiter::framesReady(std::int64_t cycle) const {
    const std::int64_t complete = (cycle - origin_) * rateTimesTwo_ / clockTimesTwo_;
    return static_cast<int>(std::clamp<std::int64_t>(complete - readFrame_, 0, capacity_));
}

std::int64_t PokeyBandLimiter::cycleForFrames(int frames) const {
    const std::int64_t target = (readFrame_ + frames) * clockTimesTwo_;
    return origin_ + (target + rateTimesTwo_ - 1) / rateTimesTwo_;
}

std::int16_t PokeyBandLimiter::toSample(double level) {
    const double scaled = std::clamp(level * kFullScale, -32768.0, 32767.0);
    // Round to nearest by truncating a positive number (cheaper than a rounding call).
    return static_cast<std::int16_t>(static_cast<int>(scaled + 32768.5) - 32768);
}

void PokeyBandLimiter::read(std::int16_t* stereoOut, int frames) {
    frames = std::clamp(frames, 0, capacity_);
    if (busUsed_[kLeft] || busUsed_[kRight]) {
        readStereo(stereoOut, frames);
    } else {
        readCentre(stereoOut, frames);
    }
    // Keep what is not read yet (the kernels' tails) at the buffers' start.
    const int end = std::max(used_, frames);
    for (int b = 0; b < 3; ++b) {
        if (!busUsed_[b]) continue;
        float* bus = bus_[b];
        std::copy(bus + frames, bus + end, bus);
        std::fill(bus + (end - frames), bus + end, 0.0f);
    }
    used_ = end - frames;
    readFrame_ += frames;
}

namespace {

// Four frames at a time in vector registers (GCC's vector types: the compiler picks the
// instructions for each clone).
using Floats4 [[gnu::vector_size(16)]] = float;
using Doubles4 [[gnu::vector_size(32)]] = double;
using Ints4 [[gnu::vector_size(16)]] = std::int32_t;
using Shorts4 [[gnu::vector_size(8)]] = std::int16_t;
using Shorts8 [[gnu::vector_size(16)]] = std::int16_t;

// The output stage's filter, y[n] = d[n] + pole * y[n-1], for four frames at once: each of the
// four is worked out from the frame before them, so the chain of dependent multiply-adds from
// one turn to the next is one long, not four. The four are one vector: per difference a column
// of the pole's powers, summed in the order a frame-by-frame loop would take.
struct FourFrameFilter {
    explicit FourFrameFilter(double p)
        : column{{1.0, p, p * p, p * p * p},
                 {0.0, 1.0, p, p * p},
                 {0.0, 0.0, 1.0, p},
                 {0.0, 0.0, 0.0, 1.0}},
          previous{p, p * p, p * p * p, p * p * p * p} {}

    // `d` holds the four differences; `y` goes in as the frame before, comes out as the last.
    // (Vectors go by reference: by value they would take a different calling convention in the
    // clone without AVX.)
    // The last frame is also worked out on its own in plain registers: the next turn waits for
    // it alone, not for the vector and a lane taken out of it.
    [[gnu::always_inline]] inline void run(const Doubles4& d, double& y, Doubles4& out) const {
        const Doubles4 partial =
            column[3] * d[3] + column[2] * d[2] + column[1] * d[1] + column[0] * d[0];
        out = partial + previous * y;
        y = partial[3] + previous[3] * y;
    }

    Doubles4 column[4];
    Doubles4 previous;
};

[[gnu::always_inline]] inline void loadFour(const float* from, Doubles4& to) {
    Floats4 v;
    __builtin_memcpy(&v, from, sizeof v);
    to = __builtin_convertvector(v, Doubles4);
}

// toSample() for four levels, clamped after the conversion: the same results (the levels stay
// far inside the range of 32-bit integers), and integer min and max are single instructions
// where the double comparisons took a compare and a blend each.
[[gnu::always_inline]] inline Shorts4 toSamples(const Doubles4& level) {
    const Ints4 low = {0, 0, 0, 0};
    const Ints4 high = {65535, 65535, 65535, 65535};
    Ints4 offset = __builtin_convertvector(level * PokeyBandLimiter::kFullScale + 32768.5, Ints4);
    offset = offset > low ? offset : low;
    offset = offset < high ? offset : high;
    return __builtin_convertvector(offset - 32768, Shorts4);
}

// The leaky sums of the bus heard on both sides: one filter, each sample on both sides.
NEBRIK_AVX2_CLONES
void filterCentre(const float* __restrict both, std::int16_t* __restrict stereoOut, int frames,
                  const FourFrameFilter& filter, double& last) {
    double y = last;  // a local stays in a register
    for (int i = 0; i + 3 < frames; i += 4) {
        Doubles4 d;
        Doubles4 out;
        loadFour(both + i, d);
        filter.run(d, y, out);
        const Shorts4 s = toSamples(out);
        const Shorts8 pairs = __builtin_shufflevector(s, s, 0, 0, 1, 1, 2, 2, 3, 3);
        __builtin_memcpy(stereoOut + 2 * i, &pairs, sizeof pairs);
    }
    last = y;
}

NEBRIK_AVX2_CLONES
void filterStereo(const float* __restrict both, const float* __restrict left,
                  const float* __restrict right, std::int16_t* __restrict stereoOut, int frames,
                  const FourFrameFilter& filter, double& lastLeft, double& lastRight) {
    double yLeft = lastLeft;
    double yRight = lastRight;
    for (int i = 0; i + 3 < frames; i += 4) {
        Doubles4 centre;
        Doubles4 side;
        Doubles4 out;
        loadFour(both + i, centre);
        loadFour(left + i, side);
        filter.run(centre + side, yLeft, out);
        const Shorts4 l = toSamples(out);
        loadFour(right + i, side);
        filter.run(centre + side, yRight, out);
        const Shorts4 r = toSamples(out);
        const Shorts8 pairs = __builtin_shufflevector(l, r, 0, 4, 1, 5, 2, 6, 3, 7);
        __builtin_memcpy(stereoOut + 2 * i, &pairs, sizeof pairs);
    }
    lastLeft = yLeft;
    lastRight = yRight;
}

}  // namespace

// Only the bus heard on both sides carries anything: one filter, the sample twice.
void PokeyBandLimiter::readCentre(std::int16_t* stereoOut, int frames) {
    const float* both = bus_[kBoth];
    double y = highPassed_[0];
    filterCentre(both, stereoOut, frames, FourFrameFilter(dcPole_), y);
    for (int i = frames & ~3; i < frames; ++i) {
        y = both[i] + dcPole_ * y;
        stereoOut[2 * i] = stereoOut[2 * i + 1] = toSample(y);
    }
    highPassed_[0] = highPassed_[1] = y;
}

void PokeyBandLimiter::readStereo(std::int16_t* stereoOut, int frames) {
    const float* both = bus_[kBoth];
    const float* left = bus_[kLeft];
    const float* right = bus_[kRight];
    double yLeft = highPassed_[0];
    double yRight = highPassed_[1];
    filterStereo(both, left, right, stereoOut, frames, FourFrameFilter(dcPole_), yLeft, yRight);
    for (int i = frames & ~3; i < frames; ++i) {
        const double centre = both[i];
        yLeft = (centre + left[i]) + dcPole_ * yLeft;
        yRight = (centre + right[i]) + dcPole_ * yRight;
        stereoOut[2 * i] = toSample(yLeft);
        stereoOut[2 * i + 1] = toSample(yRight);
    }
    highPassed_[0] = yLeft;
    highPassed_[1] = yRight;
}

}  // namespace nebrik::atari
