// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Compressor: stereo-linked, feed-forward, hard knee. The detector hears the input ahead of the
// audio by the predelay (look-ahead); the gain reduction in dB follows attack and release as
// one-pole glides with those time constants (smooth decoupled peak detection in the log domain).
// Created off the audio path; setParameters/process/reset run on the mixing thread.
#include <array>

#include "audio/EffectParams.h"
#include "audio/fx/DelayLine.h"
#include "audio/fx/EffectProcessor.h"
#include "audio/fx/Smoother.h"

namespace nebrik::audio::fx {

class Compressor final : public EffectProcessor {
public:
    static constexpr float kMaxPredelayMs = 4.0f;

    Compressor();
    void setParameters(const void* record) noexcept override;
    void process(float* interleavedStereo, std::size_t frames) noexcept override;
    void reset() noexcept override;

private:
    // Gain reduction in dB (>= 0) that the current settings ask for at a detector level in dBFS.
    float staticReductionDb(float levelDb) const noexcept;
    void snapControls() noexcept;
    bool steady() const noexcept;
    void processFrame(float* frame) noexcept;
    void processChunk(float* interleavedStereo, std::size_t frames) noexcept;

    // Frames handled together once the makeup gain and the predelay are steady.
    static constexpr std::size_t kChunkFrames = 64;

    std::array<DelayLine, 2> audio_;
    std::array<CrossfadeTap, 2> taps_;
    Smoother makeupGain_{20.0f};
    float thresholdDb_ = 0.0f;
    float thresholdLinear_ = 1.0f;
    float reductionSlope_ = 0.0f;  // 1 - 1/ratio
    double attackStep_ = 1.0;
    double releaseStep_ = 1.0;
    double heldReductionDb_ = 0.0;  // follows rises at once, falls with the release
    double reductionDb_ = 0.0;      // follows the held value with the attack
    bool primed_ = false;
};

}  // namespace nebrik::audio::fx
