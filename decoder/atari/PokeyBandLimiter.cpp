#include "decoder/atari/PokeyBandLimiter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

// Per phase, the kernel's taps followed by their slopes towards the next phase, side by side
// so that one step reads one contiguous block.
struct KernelTable {
    static constexpr int kRow = 2 * PokeyBandLimiter::kTaps;
    std::vector<float> rows;

    KernelTable() {
        constexpr int taps = PokeyBandLimiter::kTaps;
        constexpr int phases = PokeyBandLimiter::kPhases;
        std::vector<double> kernel(static_cast<std::size_t>((phases + 1) * taps));
        for (int p = 0; p <= phases; ++p) {
            // A step at fraction f of a sample lands on taps k at times k - f - (taps/2 - 1).
            const double f = static_cast<double>(p) / phases;
            double sum = 0.0;
            for (int k = 0; k < taps; ++k) {
                const double v = windowedSinc(k - f - (taps / 2 - 1));
                kernel[static_cast<std::size_t>(p * taps + k)] = v;
                sum += v;
            }
            // Each row sums to exactly one, so a step's final height is exact.
            for (int k = 0; k < taps; ++k) kernel[static_cast<std::size_t>(p * taps + k)] /= sum;
        }
        rows.resize(static_cast<std::size_t>(phases * kRow));
        for (int p = 0; p < phases; ++p) {
            for (int k = 0; k < taps; ++k) {
                const auto at = static_cast<std::size_t>(p * taps + k);
                const auto row = static_cast<std::size_t>(p * kRow + k);
                rows[row] = static_cast<float>(kernel[at]);
                rows[row + taps] = static_cast<float>(kernel[at + taps] - kernel[at]);
            }
        }
    }
};

const KernelTable& kernelTable() {
    static const KernelTable table;
    return table;
}

// One step's kernel, interpolated between two phases, added where it lands. The buffer and the
// table never overlap; saying so lets the one loop compile to vector instructions without a
// copy through a local array.
// Most of a busy tune's time goes here; where the processor has AVX2 a clone with eight lanes
// instead of four is chosen when the program loads. The choice is made by a resolver the
// dynamic loader runs before ThreadSanitizer's runtime is up, and its instrumented resolver
// crashes there, so that build keeps the one plain loop.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void addKernel(float* __restrict out, const float* __restrict row, float delta, float weight) {
    const float* __restrict slope = row + PokeyBandLimiter::kTaps;
    const float deltaSlope = delta * weight;
    for (int k = 0; k < PokeyBandLimiter::kTaps; ++k)
        out[k] += delta * row[k] + deltaSlope * slope[k];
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
    for (auto& bus : buses_) bus.assign(static_cast<std::size_t>(capacity_ + kTaps + 1), 0.0f);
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

    addKernel(buses_[bus].data() + index, kernel_ + phase * 2 * kTaps, delta, weight);
    used_ = std::max(used_, index + kTaps);
    busUsed_[bus] = true;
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
        auto& bus = buses_[b];
        std::copy(bus.begin() + frames, bus.begin() + end, bus.begin());
        std::fill(bus.begin() + (end - frames), bus.begin() + end, 0.0f);
    }
    used_ = end - frames;
    readFrame_ += frames;
}

namespace {

// The output stage's filter, y[n] = d[n] + pole * y[n-1], for four frames at once: each of the
// four is worked out from the frame before them, so the chain of dependent multiply-adds from
// one turn to the next is one long, not four.
struct FourFrameFilter {
    explicit FourFrameFilter(double pole)
        : p(pole), p2(pole * pole), p3(pole * pole * pole), p4(pole * pole * pole * pole) {}

    // `d` holds the four differences; `y` goes in as the frame before, comes out as the last.
    void run(const double (&d)[4], double& y, double (&out)[4]) const {
        out[0] = d[0] + p * y;
        out[1] = (d[1] + p * d[0]) + p2 * y;
        out[2] = (d[2] + p * d[1] + p2 * d[0]) + p3 * y;
        out[3] = (d[3] + p * d[2] + p2 * d[1] + p3 * d[0]) + p4 * y;
        y = out[3];
    }

    double p, p2, p3, p4;
};

}  // namespace

// Only the bus heard on both sides carries anything: one filter, the sample twice.
void PokeyBandLimiter::readCentre(std::int16_t* stereoOut, int frames) {
    const float* both = buses_[kBoth].data();
    const FourFrameFilter filter(dcPole_);
    double y = highPassed_[0];
    int i = 0;
    for (; i + 3 < frames; i += 4) {
        const double d[4] = {both[i], both[i + 1], both[i + 2], both[i + 3]};
        double out[4];
        filter.run(d, y, out);
        for (int k = 0; k < 4; ++k) {
            stereoOut[2 * (i + k)] = stereoOut[2 * (i + k) + 1] = toSample(out[k]);
        }
    }
    for (; i < frames; ++i) {
        y = both[i] + dcPole_ * y;
        stereoOut[2 * i] = stereoOut[2 * i + 1] = toSample(y);
    }
    highPassed_[0] = highPassed_[1] = y;
}

void PokeyBandLimiter::readStereo(std::int16_t* stereoOut, int frames) {
    const float* both = buses_[kBoth].data();
    const float* left = buses_[kLeft].data();
    const float* right = buses_[kRight].data();
    const FourFrameFilter filter(dcPole_);
    double yLeft = highPassed_[0];
    double yRight = highPassed_[1];
    int i = 0;
    for (; i + 3 < frames; i += 4) {
        double dLeft[4];
        double dRight[4];
        for (int k = 0; k < 4; ++k) {
            dLeft[k] = static_cast<double>(both[i + k]) + left[i + k];
            dRight[k] = static_cast<double>(both[i + k]) + right[i + k];
        }
        double outLeft[4];
        double outRight[4];
        filter.run(dLeft, yLeft, outLeft);
        filter.run(dRight, yRight, outRight);
        for (int k = 0; k < 4; ++k) {
            stereoOut[2 * (i + k)] = toSample(outLeft[k]);
            stereoOut[2 * (i + k) + 1] = toSample(outRight[k]);
        }
    }
    for (; i < frames; ++i) {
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
