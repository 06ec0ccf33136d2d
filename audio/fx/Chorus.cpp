/*
 * Unpacks an untyped chorus record into the settings of a modulated delay engine, to which
 * processing and resetting are passed straight through.
 */
#include "audio/fx/Chorus.h"

#include <cstring>

namespace nebrik::audio::fx {

Chorus::Chorus() {
    // Gives the engine usable settings before the first record arrives.
    const ChorusParams defaults;
    setParameters(&defaults);
}

void Chorus::setParameters(const void* record) noexcept {
    ChorusParams p;
    std::memcpy(&p, record, sizeof p);
    engine_.apply(
        {p.fWetDryMix, p.fDepth, p.fFeedback, p.fFrequency, p.lWaveform, p.fDelay, p.lPhase});
}

void Chorus::process(float* interleavedStereo, std::size_t frames) noexcept {
    engine_.process(interleavedStereo, frames);
}

void Chorus::reset() noexcept { engine_.reset(); }

}  // namespace nebrik::audio::fx
