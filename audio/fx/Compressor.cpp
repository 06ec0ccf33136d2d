#include "audio/fx/Compressor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/fx/DenormalGuard.h"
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
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = io + 2 * f;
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
}

}  // namespace nebrik::audio::fx
