#pragma once
// Chorus: a slowly swept delay of 0..20 ms (x2 at full depth) blended with the dry signal.
// Created off the audio path; setParameters/process/reset run on the mixing thread.
#include "audio/EffectParams.h"
#include "audio/fx/EffectProcessor.h"
#include "audio/fx/ModulatedDelay.h"

namespace nebrik::audio::fx {

class Chorus final : public EffectProcessor {
public:
    static constexpr float kMaxDelayMs = 20.0f;

    Chorus();
    void setParameters(const void* record) noexcept override;
    void process(float* interleavedStereo, std::size_t frames) noexcept override;
    void reset() noexcept override;

private:
    ModulatedDelay engine_{kMaxDelayMs};
};

}  // namespace nebrik::audio::fx
