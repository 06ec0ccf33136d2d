/*
 * Adapts flanger parameter records to a modulated-delay engine that holds all the state: the
 * constructor applies the defaults through setParameters, which unpacks each record for the
 * engine, while audio and resets are forwarded unchanged.
 */
#include "audio/fx/Flanger.h"

#include <cstring>

namespace nebrik::audio::fx {

Flanger::Flanger() {
    const FlangerParams defaults;
    setParameters(&defaults);
}

void Flanger::setParameters(const void* record) noexcept {
    FlangerParams p;
    std::memcpy(&p, record, sizeof p);
    engine_.apply(
        {p.fWetDryMix, p.fDepth, p.fFeedback, p.fFrequency, p.lWaveform, p.fDelay, p.lPhase});
}

void Flanger::process(float* interleavedStereo, std::size_t frames) noexcept {
    engine_.process(interleavedStereo, frames);
}

void Flanger::reset() noexcept { engine_.reset(); }

}  // namespace nebrik::audio::fx
