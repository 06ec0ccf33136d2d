// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/fx/Compressor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/fx/DenormalGuard.h"
#include "audio/fx/FastMath.h"
#include "audio/fx/FxMath.h"

namespace nebrik::audio::fx {

namespace {
constexpr float kPredelayFadeMs = 2.0f;

double glideStep(float timeConstantMs) {
    return 1.0 - std::exp(-1000.0 / (static_cast<double>(timeConstantMs) * kSampleRateHz));
}
}  // namespace

Compressor::Compressor()
    : audio_{DelayLine(msToWholeSamples(kMaxPredelayMs)),
             DelayLine(msToWholeSamples(kMaxPredelayMs))},
      taps_{CrossfadeTap(msToWholeSamples(kPredelayFadeMs)),
            CrossfadeTap(msToWholeSamples(kPredelayFadeMs))} {
    const CompressorParams defaults;
    setParameters(&defaults);
}

void Compressor::setParameters(const void* record) noexcept {
    CompressorParams p;
    std::memcpy(&p, record, sizeof p);
    makeupGain_.setTarget(dbToGain(p.fGain));
    thresholdDb_ = p.fThreshold;
    thresholdLinear_ = dbToGain(p.fThreshold);
    reductionSlope_ = 1.0f - 1.0f / std::max(p.fRatio, 1.0f);
    attackStep_ = glideStep(p.fAttack);
    releaseStep_ = glideStep(p.fRelease);
    for (CrossfadeTap& tap : taps_) tap.setAge(msToWholeSamples(p.fPredelay));
    if (!primed_) snapControls();
}

float Compressor::staticReductionDb(float levelDb) const noexcept {
    return std::max(0.0f, levelDb - thresholdDb_) * reductionSlope_;
}

void Compressor::snapControls() noexcept {
    makeupGain_.snap();
    for (CrossfadeTap& tap : taps_) tap.snapTo(tap.targetAge());
}

void Compressor::reset() noexcept {
    for (DelayLine& line : audio_) line.clear();
    heldReductionDb_ = reductionDb_ = 0.0;
    snapControls();
    primed_ = false;
}

void Compressor::process(float* io, std::size_t frames) noexcept {
    DenormalGuard guard;
    primed_ = true;
    while (frames > 0) {
        std::size_t done = 1;
        if (steady()) {
            done =
                std::min({frames, kChunkFrames, audio_[0].capacity() + 1 - taps_[0].currentAge()});
            processChunk(io, done);
        } else {
            processFrame(io);
        }
        io += 2 * done;
        frames -= done;
    }
}

bool Compressor::steady() const noexcept {
    return makeupGain_.settled() && taps_[0].steady() && taps_[1].steady();
}

// The makeup gain settled and the predelay not fading: processFrame stage by stage over a
// chunk. Level, decibels and gain run over whole chunks in vector code (a fixed trip count,
// with the unused end of the chunk silent); only the envelope goes frame by frame.
void Compressor::processChunk(float* io, std::size_t frames) noexcept {
    constexpr int kN = static_cast<int>(kChunkFrames);
    std::array<float, kChunkFrames> level{};
    for (std::size_t f = 0; f < frames; ++f) {
        level[f] = std::max(std::fabs(io[2 * f]), std::fabs(io[2 * f + 1]));
    }
    std::array<float, kChunkFrames> wanted;
    // Levels at or below the threshold are taken as the threshold, whose reduction is then
    // exactly 0 (the same logarithm on both sides), without a branch. The threshold comes first
    // in the max so that a stray NaN sample counts as quiet instead of poisoning the envelope.
    constexpr float kDbPerOctave = 6.020599913279624f;  // 20 log10(2)
    const float threshold = thresholdLinear_;
    const float thresholdDb = kDbPerOctave * fastLog2(threshold);
    const float slope = reductionSlope_;
    for (int f = 0; f < kN; ++f) {
        const float levelDb = kDbPerOctave * fastLog2(std::max(threshold, level[f]));
        wanted[f] = std::max((levelDb - thresholdDb) * slope, 0.0f);
    }
    // Rises pass at once; falls glide with the release time; the applied reduction follows
    // with the attack time.
    std::array<float, kChunkFrames> reductionDb;
    constexpr double kMostReductionDb = 750.0;  // where the fast power of two ends
    double held = heldReductionDb_, applied = reductionDb_;
    for (std::size_t f = 0; f < frames; ++f) {
        const double w = wanted[f];
        held = std::max(w, held + releaseStep_ * (w - held));
        applied += attackStep_ * (held - applied);
        reductionDb[f] = static_cast<float>(std::min(applied, kMostReductionDb));
    }
    heldReductionDb_ = held;
    reductionDb_ = applied;
    std::array<float, kChunkFrames> gain;
    const auto makeup = static_cast<float>(makeupGain_.value());
    constexpr float kOctavesPerDb = 0.16609640474436813f;  // log2(10) / 20
    for (int f = 0; f < kN; ++f)
        gain[f] = makeup * fastExp2NonPositive(-kOctavesPerDb * reductionDb[f]);
    // The audio: pushed, then read back the predelay later.
    for (std::size_t ch = 0; ch < 2; ++ch) {
        std::array<float, kChunkFrames> audio;
        for (std::size_t f = 0; f < frames; ++f) audio[f] = io[2 * f + ch];
        audio_[ch].pushAll(audio.data(), frames);
        audio_[ch].copyOldestFirst(frames - 1 + taps_[ch].currentAge(), frames, audio.data());
        for (std::size_t f = 0; f < frames; ++f) io[2 * f + ch] = audio[f] * gain[f];
    }
}

void Compressor::processFrame(float* frame) noexcept {
    const float level = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
    const double wanted =
        level > thresholdLinear_ ? staticReductionDb(20.0f * std::log10(level)) : 0.0;
    // Rises pass at once; falls glide with the release time.
    heldReductionDb_ =
        std::max(wanted, heldReductionDb_ + releaseStep_ * (wanted - heldReductionDb_));
    reductionDb_ += attackStep_ * (heldReductionDb_ - reductionDb_);
    const double gain = makeupGain_.next() * std::exp(-reductionDb_ * (std::log(10.0) / 20.0));
    for (int ch = 0; ch < 2; ++ch) {
        audio_[ch].push(frame[ch]);
        frame[ch] = static_cast<float>(taps_[ch].read(audio_[ch]) * gain);
    }
}

}  // namespace nebrik::audio::fx
