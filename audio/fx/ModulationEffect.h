// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Chorus and flanger: the same swept-delay engine behind two records of the same shape that
// differ only in the longest centre delay (20 ms for the chorus, 4 ms for the flanger, whose
// short comb sweeps audibly). Created off the audio path; setParameters/process/reset run on
// the mixing thread.
#include <cstring>

#include "audio/EffectParams.h"
#include "audio/fx/EffectProcessor.h"
#include "audio/fx/ModulatedDelay.h"

namespace nebrik::audio::fx {

template <typename Record, int MaxDelayMs>
class ModulationEffect final : public EffectProcessor {
public:
    static constexpr float kMaxDelayMs = static_cast<float>(MaxDelayMs);

    ModulationEffect() {
        const Record defaults;
        setParameters(&defaults);
    }

    void setParameters(const void* record) noexcept override {
        Record p;
        std::memcpy(&p, record, sizeof p);
        engine_.apply(
            {p.fWetDryMix, p.fDepth, p.fFeedback, p.fFrequency, p.lWaveform, p.fDelay, p.lPhase});
    }
    void process(float* interleavedStereo, std::size_t frames) noexcept override {
        engine_.process(interleavedStereo, frames);
    }
    void reset() noexcept override { engine_.reset(); }

private:
    ModulatedDelay engine_{kMaxDelayMs};
};

using Chorus = ModulationEffect<ChorusParams, 20>;
using Flanger = ModulationEffect<FlangerParams, 4>;

}  // namespace nebrik::audio::fx
