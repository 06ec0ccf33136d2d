// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/fx/Reverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "audio/fx/DenormalGuard.h"
#include "audio/fx/Float4.h"
#include "audio/fx/FxMath.h"

namespace nebrik::audio::fx {

namespace {
// Mutually prime lengths, 33..71 ms: long enough together for a smooth modal density at a
// three-second reverb time, short enough that 300 ms still gets several round trips.
constexpr std::array<std::size_t, Reverb::kLines> kLoopSamples = {1439, 1607, 1801, 2003,
                                                                  2237, 2503, 2797, 3121};
// Left chain first, then the right one; slightly different so the channels decorrelate early.
constexpr std::array<std::size_t, 2 * Reverb::kDiffusers> kDiffuserSamples = {210, 159, 562, 410,
                                                                              227, 173, 541, 397};
constexpr float kMaxDiffuserGain = 0.6f;
// The loops' ring: a power of two above the longest loop.
constexpr std::size_t kRingFrames = 4096;
constexpr std::size_t kRingMask = kRingFrames - 1;
static_assert(kRingFrames > *std::max_element(kLoopSamples.begin(), kLoopSamples.end()));
// Below this frequency a loop decays with the reverb time, towards Nyquist with ratio x it.
constexpr double kShelfHz = 3000.0;
// After a reverb time or ratio change the coefficients glide with this time constant, and are
// set exactly after 15 of them (when less than a millionth of the way is left).
constexpr float kGlideTimeMs = 50.0f;
constexpr std::size_t kGlideFrames = static_cast<std::size_t>(15 * kGlideTimeMs * 44.1f);
// Input spread over the lines and the output taps, scaled so that at a one-second reverb
// time the reverb carries about half the energy of the direct sound.
constexpr float kInputScale = 0.5f;
constexpr float kOutputScale = 0.44f;
// Output taps: two orthogonal sign patterns decorrelate left and right.
constexpr std::array<float, Reverb::kLines> kLeftTaps = {1, -1, 1, -1, 1, -1, 1, -1};
constexpr std::array<float, Reverb::kLines> kRightTaps = {1, 1, -1, -1, 1, 1, -1, -1};
// The two tap patterns are rows 1 and 2 of the 8-point Hadamard matrix, so the mixed loop
// vector carries both sums, scaled by its normalisation.
constexpr float kSqrt8 = 2.8284271247461903f;
// Absorption: full loop gain below the shelf, the high-band share of it towards Nyquist.
constexpr float kLowPassGain = 0.5f;

// Pole of the bilinear one-pole low-pass at the shelf frequency (its gain is 0 at Nyquist, so
// the loop there has exactly the high-band gain).
float shelfPole() {
    const double t = std::tan(std::numbers::pi * kShelfHz / kSampleRateHz);
    return static_cast<float>((1.0 - t) / (1.0 + t));
}
const float kShelfPole = shelfPole();
const float kGlideStep =
    static_cast<float>(1.0 - std::exp(-1000.0 / (kGlideTimeMs * kSampleRateHz)));

// Gain per pass of `samples` that makes a loop fall by 60 dB in `decayMs`.
float passGainFor(std::size_t samples, double decayMs) {
    return static_cast<float>(std::pow(10.0, -3.0 * samples / (decayMs / 1000.0 * kSampleRateHz)));
}

// Orthogonal 8-point Hadamard mix: energy in = energy out, every line feeds every line.
void hadamard8(std::array<float, 8>& v) noexcept {
    for (std::size_t span = 1; span < 8; span *= 2) {
        for (std::size_t i = 0; i < 8; i += 2 * span) {
            for (std::size_t j = i; j < i + span; ++j) {
                const float a = v[j];
                const float b = v[j + span];
                v[j] = a + b;
                v[j + span] = a - b;
            }
        }
    }
    constexpr float kNorm = 0.35355339059327373f;  // 1 / sqrt(8)
    for (float& x : v) x *= kNorm;
}

template <std::size_t N, std::size_t... I>
std::array<DelayLine, N> linesFor(const std::array<std::size_t, N>& lengths,
                                  std::index_sequence<I...>) {
    return {DelayLine(lengths[I])...};
}
template <std::size_t N>
std::array<DelayLine, N> linesFor(const std::array<std::size_t, N>& lengths) {
    return linesFor(lengths, std::make_index_sequence<N>{});
}

template <std::size_t N>
void glideArray(std::array<float, N>& now, const std::array<float, N>& target) noexcept {
    for (std::size_t i = 0; i < N; ++i) now[i] += kGlideStep * (target[i] - now[i]);
}
}  // namespace

Reverb::Reverb()
    : diffuserLines_(linesFor(kDiffuserSamples)), loopRows_(kRingFrames * kLines, 0.0f) {
    static_assert(kChunkFrames <=
                  *std::min_element(kDiffuserSamples.begin(), kDiffuserSamples.end()));
    const ReverbParams defaults;
    setParameters(&defaults);
}

void Reverb::setParameters(const void* record) noexcept {
    ReverbParams p;
    std::memcpy(&p, record, sizeof p);
    inputGain_.setTarget(dbToGain(p.fInGain));
    reverbGain_.setTarget(dbToGain(p.fReverbMix));
    const double decayMs = p.fReverbTime;
    const double highDecayMs = decayMs * p.fHighFreqRTRatio;
    for (std::size_t i = 0; i < kLines; ++i) {
        const float gain = passGainFor(kLoopSamples[i], decayMs);
        target_.loopGain[i] = gain;
        target_.highShare[i] =
            std::min(1.0f, passGainFor(kLoopSamples[i], highDecayMs) / std::max(gain, 1e-30f));
    }
    // A diffuser never rings longer than the reverb time either.
    for (std::size_t i = 0; i < target_.diffuserGain.size(); ++i) {
        target_.diffuserGain[i] =
            std::min(kMaxDiffuserGain, passGainFor(kDiffuserSamples[i], decayMs));
    }
    glideFramesLeft_ = kGlideFrames;
    if (!primed_) {
        inputGain_.snap();
        reverbGain_.snap();
        now_ = target_;
        glideFramesLeft_ = 0;
    }
}

void Reverb::reset() noexcept {
    for (DelayLine& line : diffuserLines_) line.clear();
    std::fill(loopRows_.begin(), loopRows_.end(), 0.0f);
    readRow_ = 0;
    previousIn_.fill(0.0f);
    lowBand_.fill(0.0f);
    inputGain_.snap();
    reverbGain_.snap();
    now_ = target_;
    glideFramesLeft_ = 0;
    primed_ = false;
}

void Reverb::process(float* io, std::size_t frames) noexcept {
    DenormalGuard guard;
    primed_ = true;
    while (frames > 0) {
        std::size_t done = 1;
        if (settled()) {
            done = std::min({frames, kChunkFrames, framesBeforeAWrap()});
            processChunk(io, done);
        } else {
            if (glideFramesLeft_ > 0) glideCoefficients();
            processFrame(io);
        }
        io += 2 * done;
        frames -= done;
    }
}

bool Reverb::settled() const noexcept {
    return glideFramesLeft_ == 0 && inputGain_.settled() && reverbGain_.settled();
}

void Reverb::glideCoefficients() noexcept {
    if (--glideFramesLeft_ == 0) {
        now_ = target_;
        return;
    }
    glideArray(now_.loopGain, target_.loopGain);
    glideArray(now_.highShare, target_.highShare);
    glideArray(now_.diffuserGain, target_.diffuserGain);
}

// Schroeder all-passes in series: smear a transient into a dense burst without colouring it.
float Reverb::diffuse(int channel, float x) noexcept {
    for (std::size_t k = 0; k < kDiffusers; ++k) {
        const std::size_t i = channel * kDiffusers + k;
        const float gain = now_.diffuserGain[i];
        DelayLine& line = diffuserLines_[i];
        const float delayed = line.at(kDiffuserSamples[i] - 1);
        const float v = x + gain * delayed;
        line.push(v);
        x = delayed - gain * v;
    }
    return x;
}

void Reverb::processFrame(float* frame) noexcept {
    const auto inGain = static_cast<float>(inputGain_.next());
    const auto reverbGain = static_cast<float>(reverbGain_.next());
    frame[0] *= inGain;
    frame[1] *= inGain;
    const float fed[2] = {kInputScale * diffuse(0, frame[0]), kInputScale * diffuse(1, frame[1])};

    std::array<float, kLines> loop;
    const float* due = loopRows_.data() + readRow_ * kLines;
    std::copy_n(due, kLines, loop.begin());
    const float lowPassInput = kLowPassGain * (1.0f - kShelfPole);
    float left = 0.0f;
    float right = 0.0f;
    for (std::size_t i = 0; i < kLines; ++i) {
        const float x = loop[i];
        const float low = lowPassInput * (x + previousIn_[i]) + kShelfPole * lowBand_[i];
        previousIn_[i] = x;
        lowBand_[i] = low;
        loop[i] = now_.loopGain[i] * (low + now_.highShare[i] * (x - low));
        left += kLeftTaps[i] * loop[i];
        right += kRightTaps[i] * loop[i];
    }
    hadamard8(loop);
    for (std::size_t i = 0; i < kLines; ++i) {
        loopRows_[((readRow_ + kLoopSamples[i]) & kRingMask) * kLines + i] = loop[i] + fed[i % 2];
    }
    readRow_ = (readRow_ + 1) & kRingMask;
    frame[0] += reverbGain * kOutputScale * left;
    frame[1] += reverbGain * kOutputScale * right;
}

// A chunk may not run past the end of the ring where it reads, so that it reads plain rows.
std::size_t Reverb::framesBeforeAWrap() const noexcept { return kRingFrames - readRow_; }

// Nothing glides: the same network as processFrame, stage by stage over a chunk of frames.
// The gains and diffusers run over whole chunks in vector code; only the loops' shelf filters
// go frame by frame, all eight lines at once.
void Reverb::processChunk(float* io, std::size_t frames) noexcept {
    const auto inGain = static_cast<float>(inputGain_.value());
    const auto wetGain = static_cast<float>(reverbGain_.value()) * kOutputScale;
    std::array<ChunkSamples, 2> dry{};  // zeros past `frames` keep the vector loops defined
    for (std::size_t f = 0; f < frames; ++f) {
        dry[0][f] = io[2 * f] * inGain;
        dry[1][f] = io[2 * f + 1] * inGain;
    }
    std::array<ChunkSamples, 2> fed = dry;
    diffuseChunk(0, fed[0], frames);
    diffuseChunk(1, fed[1], frames);
    std::array<ChunkSamples, 2> wet;
    runLoopsChunk(fed, wet, frames);
    for (std::size_t f = 0; f < frames; ++f) {
        io[2 * f] = dry[0][f] + wetGain * wet[0][f];
        io[2 * f + 1] = dry[1][f] + wetGain * wet[1][f];
    }
}

// diffuse() over a chunk: each all-pass in turn over all its frames, as none of them reads
// what the chunk writes. The loops run over the whole chunk (a fixed trip count vectorises);
// only `frames` samples enter the delay lines.
void Reverb::diffuseChunk(int channel, ChunkSamples& x, std::size_t frames) noexcept {
    constexpr int kN = static_cast<int>(kChunkFrames);
    ChunkSamples delayed;
    ChunkSamples v;
    for (std::size_t k = 0; k < kDiffusers; ++k) {
        const std::size_t i = static_cast<std::size_t>(channel) * kDiffusers + k;
        const float gain = now_.diffuserGain[i];
        DelayLine& line = diffuserLines_[i];
        line.copyOldestFirst(kDiffuserSamples[i] - 1, kChunkFrames, delayed.data());
        for (int f = 0; f < kN; ++f) {
            v[f] = x[f] + gain * delayed[f];
            x[f] = delayed[f] - gain * v[f];
        }
        line.pushAll(v.data(), frames);
    }
    for (int f = 0; f < kN; ++f) x[f] *= kInputScale;
}

// The loops of processFrame over a chunk, all eight lines at once in two vectors. A chunk is
// shorter than any loop, so it reads only rows written before it; its own output rows are
// spread to the lines' due rows afterwards. The taps come out of the Hadamard mix: rows 1 and 2
// of it are the left and right tap patterns.
void Reverb::runLoopsChunk(const std::array<ChunkSamples, 2>& fed, std::array<ChunkSamples, 2>& wet,
                           std::size_t frames) noexcept {
    const Float4 lowPassInput = splat4(kLowPassGain * (1.0f - kShelfPole));
    const Float4 pole = splat4(kShelfPole);
    // The Hadamard normalisation folded into the loop gains.
    const Float4 norm = splat4(1.0f / kSqrt8);
    const Float4 gainLo = load4(now_.loopGain.data()) * norm;
    const Float4 gainHi = load4(now_.loopGain.data() + 4) * norm;
    const Float4 shareLo = load4(now_.highShare.data());
    const Float4 shareHi = load4(now_.highShare.data() + 4);
    Float4 previousLo = load4(previousIn_.data());
    Float4 previousHi = load4(previousIn_.data() + 4);
    Float4 lowLo = load4(lowBand_.data());
    Float4 lowHi = load4(lowBand_.data() + 4);
    const float* due = loopRows_.data() + readRow_ * kLines;
    std::array<float, kChunkFrames * kLines> out;
    for (std::size_t f = 0; f < frames; ++f) {
        const Float4 xLo = load4(due + f * kLines);
        const Float4 xHi = load4(due + f * kLines + 4);
        lowLo = lowPassInput * (xLo + previousLo) + pole * lowLo;
        lowHi = lowPassInput * (xHi + previousHi) + pole * lowHi;
        previousLo = xLo;
        previousHi = xHi;
        Float4 lo = gainLo * (lowLo + shareLo * (xLo - lowLo));
        Float4 hi = gainHi * (lowHi + shareHi * (xHi - lowHi));
        walshHadamard8(lo, hi);
        const Float4 input = {fed[0][f], fed[1][f], fed[0][f], fed[1][f]};
        store4(out.data() + f * kLines, lo + input);
        store4(out.data() + f * kLines + 4, hi + input);
        wet[0][f] = kSqrt8 * lo[1];
        wet[1][f] = kSqrt8 * lo[2];
    }
    store4(previousIn_.data(), previousLo);
    store4(previousIn_.data() + 4, previousHi);
    store4(lowBand_.data(), lowLo);
    store4(lowBand_.data() + 4, lowHi);
    spreadToDueRows(out.data(), frames);
    readRow_ = (readRow_ + frames) & kRingMask;
}

// Line i's output of frame f is read again kLoopSamples[i] frames later.
void Reverb::spreadToDueRows(const float* out, std::size_t frames) noexcept {
    for (std::size_t i = 0; i < kLines; ++i) {
        const std::size_t firstRow = (readRow_ + kLoopSamples[i]) & kRingMask;
        const std::size_t beforeWrap = std::min(frames, kRingFrames - firstRow);
        float* row = loopRows_.data() + firstRow * kLines + i;
        for (std::size_t f = 0; f < beforeWrap; ++f) row[f * kLines] = out[f * kLines + i];
        row = loopRows_.data() + i;
        for (std::size_t f = beforeWrap; f < frames; ++f) {
            row[(f - beforeWrap) * kLines] = out[f * kLines + i];
        }
    }
}

}  // namespace nebrik::audio::fx
