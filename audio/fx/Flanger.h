#pragma once
// Flanger: a short swept delay of 0..4 ms (x2 at full depth) whose comb filter sweeps audibly.
// Created off the audio path; setParameters/process/reset run on the mixing thread.
#include "audio/EffectParams.h"
#include "audio/fx/EffectProcessor.h"
#include "audio/fx/ModulatedDelay.h"

namespace nebrik::audio::fx {

class Flanger final : public EffectProcessor {
public:
    static constexpr float kMaxDelayMs = 4.0f;

    Flanger();
    void setParameters(const void* record) noexcept override;
    void process(float* interleavedStereo, std::size_t frames) noexcept override;
    void reset() noexcept override;

private:
    ModulatedDelay engine_{kMaxDelayMs};
};

}  // namespace nebrik::audio::fx
