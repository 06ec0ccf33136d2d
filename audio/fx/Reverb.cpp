#include "audio/fx/Reverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "audio/fx/DenormalGuard.h"
#include "audio/fx/FxMath.h"

namespace nebrik::audio::fx {

namespace {
// Mutually prime lengths, 33..71 ms: long enough together for a smooth modal density at a
// three-second reverb time, short enough that 300 ms still gets several round trips.
constexpr std::array<std::size_t, Reverb::kLines> kLoopSamples = {1439, 1607, 1801, 2003,
                                                                  2237, 2503, 2797, 3121};
constexpr std::array<std::array<std::size_t, 4>, 2> kDiffuserSamples = {
    {{210, 159, 562, 410}, {227, 173, 541, 397}}};
constexpr float kMaxDiffuserGain = 0.6f;
// Below this frequency a loop decays with the reverb time, towards Nyquist with ratio x it.
constexpr double kShelfHz = 3000.0;
// Coefficient glide after a reverb time or ratio change (per-sample one-pole step).
constexpr float kControlTimeMs = 50.0f;
// Input spread over the lines and the output taps, scaled so that at a one-second reverb
// time the reverb carries about half the energy of the direct sound.
constexpr float kInputScale = 0.5f;
constexpr float kOutputScale = 0.44f;
// Output taps: two orthogonal sign patterns decorrelate left and right.
constexpr std::array<float, Reverb::kLines> kLeftTaps = {1, -1, 1, -1, 1, -1, 1, -1};
constexpr std::array<float, Reverb::kLines> kRightTaps = {1, 1, -1, -1, 1, 1, -1, -1};

// Pole of the bilinear one-pole low-pass at the shelf frequency (its gain is 0 at Nyquist, so
// the loop there has exactly the high-band gain).
float shelfPole() {
    const double t = std::tan(std::numbers::pi * kShelfHz / kSampleRateHz);
    return static_cast<float>((1.0 - t) / (1.0 + t));
}

// Gain per pass of `samples` that makes a loop fall by 60 dB in `decayMs`.
float loopGainFor(std::size_t samples, double decayMs) {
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

const float kShelfPole = shelfPole();
const float kControlStep =
    static_cast<float>(1.0 - std::exp(-1000.0 / (kControlTimeMs * kSampleRateHz)));
}  // namespace

float Reverb::Diffuser::process(float x, float controlStep) noexcept {
    gain += controlStep * (gainTarget - gain);
    const float delayed = line.at(length - 1);
    const float v = x + gain * delayed;
    line.push(v);
    return delayed - gain * v;
}

float Reverb::Loop::absorb(float x, float controlStep, float lowPole) noexcept {
    gain += controlStep * (gainTarget - gain);
    highShare += controlStep * (highShareTarget - highShare);
    lowBand = 0.5f * (1.0f - lowPole) * (x + previousIn) + lowPole * lowBand;
    previousIn = x;
    return gain * (lowBand + highShare * (x - lowBand));
}

Reverb::Reverb()
    : diffusers_{{{Diffuser{DelayLine(kDiffuserSamples[0][0]), kDiffuserSamples[0][0]},
                   Diffuser{DelayLine(kDiffuserSamples[0][1]), kDiffuserSamples[0][1]},
                   Diffuser{DelayLine(kDiffuserSamples[0][2]), kDiffuserSamples[0][2]},
                   Diffuser{DelayLine(kDiffuserSamples[0][3]), kDiffuserSamples[0][3]}},
                  {Diffuser{DelayLine(kDiffuserSamples[1][0]), kDiffuserSamples[1][0]},
                   Diffuser{DelayLine(kDiffuserSamples[1][1]), kDiffuserSamples[1][1]},
                   Diffuser{DelayLine(kDiffuserSamples[1][2]), kDiffuserSamples[1][2]},
                   Diffuser{DelayLine(kDiffuserSamples[1][3]), kDiffuserSamples[1][3]}}}},
      loops_{Loop{DelayLine(kLoopSamples[0]), kLoopSamples[0]},
             Loop{DelayLine(kLoopSamples[1]), kLoopSamples[1]},
             Loop{DelayLine(kLoopSamples[2]), kLoopSamples[2]},
             Loop{DelayLine(kLoopSamples[3]), kLoopSamples[3]},
             Loop{DelayLine(kLoopSamples[4]), kLoopSamples[4]},
             Loop{DelayLine(kLoopSamples[5]), kLoopSamples[5]},
             Loop{DelayLine(kLoopSamples[6]), kLoopSamples[6]},
             Loop{DelayLine(kLoopSamples[7]), kLoopSamples[7]}} {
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
    for (Loop& loop : loops_) {
        loop.gainTarget = loopGainFor(loop.length, decayMs);
        // Ratio of the high-band to the broadband gain per pass (<= 1).
        loop.highShareTarget =
            loopGainFor(loop.length, highDecayMs) / std::max(loop.gainTarget, 1e-30f);
        loop.highShareTarget = std::min(loop.highShareTarget, 1.0f);
    }
    for (auto& chain : diffusers_) {
        for (Diffuser& d : chain) {
            d.gainTarget = std::min(kMaxDiffuserGain, loopGainFor(d.length, decayMs));
        }
    }
    if (!primed_) snapControls();
}

void Reverb::snapControls() noexcept {
    inputGain_.snap();
    reverbGain_.snap();
    for (Loop& loop : loops_) {
        loop.gain = loop.gainTarget;
        loop.highShare = loop.highShareTarget;
    }
    for (auto& chain : diffusers_) {
        for (Diffuser& d : chain) d.gain = d.gainTarget;
    }
}

void Reverb::reset() noexcept {
    for (auto& chain : diffusers_) {
        for (Diffuser& d : chain) d.line.clear();
    }
    for (Loop& loop : loops_) {
        loop.line.clear();
        loop.previousIn = loop.lowBand = 0.0f;
    }
    snapControls();
    primed_ = false;
}

void Reverb::process(float* io, std::size_t frames) noexcept {
    DenormalGuard guard;
    primed_ = true;
    for (std::size_t f = 0; f < frames; ++f) processFrame(io + 2 * f, kControlStep);
}

void Reverb::processFrame(float* frame, float controlStep) noexcept {
    const auto inGain = static_cast<float>(inputGain_.next());
    const auto reverbGain = static_cast<float>(reverbGain_.next());
    float diffused[2];
    for (int ch = 0; ch < 2; ++ch) {
        float x = frame[ch] * inGain;
        frame[ch] = x;
        for (Diffuser& d : diffusers_[ch]) x = d.process(x, controlStep);
        diffused[ch] = x * kInputScale;
    }
    std::array<float, kLines> absorbed;
    for (std::size_t i = 0; i < kLines; ++i) {
        Loop& loop = loops_[i];
        absorbed[i] = loop.absorb(loop.line.at(loop.length - 1), controlStep, kShelfPole);
    }
    float left = 0.0f;
    float right = 0.0f;
    for (std::size_t i = 0; i < kLines; ++i) {
        left += kLeftTaps[i] * absorbed[i];
        right += kRightTaps[i] * absorbed[i];
    }
    hadamard8(absorbed);
    for (std::size_t i = 0; i < kLines; ++i) {
        loops_[i].line.push(absorbed[i] + diffused[i % 2]);
    }
    frame[0] += reverbGain * kOutputScale * left;
    frame[1] += reverbGain * kOutputScale * right;
}

}  // namespace nebrik::audio::fx
