// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/fx/Gargle.h"

#include <cmath>
#include <cstring>

namespace nebrik::audio::fx {

// The defaults take the same route as later records; primed_ is still false here, so the blend
// snaps to its target instead of gliding.
Gargle::Gargle() {
    const GargleParams defaults;
    setParameters(&defaults);
}

double Gargle::triangleEnvelope(double phase) noexcept {
    const double p = phase - std::floor(phase);
    return 1.0 - std::fabs(2.0 * p - 1.0);
}

double Gargle::squareEnvelope(double phase) noexcept {
    const double p = phase - std::floor(phase);
    // Half-open bounds give an exact half cycle: phase 0.25 yields 1, phase 0.75 yields 0.
    return (p >= 0.25 && p < 0.75) ? 1.0 : 0.0;
}

void Gargle::setParameters(const void* record) noexcept {
    GargleParams p;
    // The record must hold at least sizeof(GargleParams) readable bytes; copying them avoids any
    // alignment demand on the pointer.
    std::memcpy(&p, record, sizeof p);
    // Only the increment changes, so the envelope continues from its current phase at the new
    // rate.
    lfo_.setFrequencyHz(p.dwRateHz);
    squareBlend_.setTarget(p.dwWaveShape == 0 ? 0.0 : 1.0);
    if (!primed_) squareBlend_.snap();
}

// Rate and shape target survive; clearing primed_ lets the next setParameters apply its shape
// without a glide.
void Gargle::reset() noexcept {
    lfo_.resetPhase();
    squareBlend_.snap();
    primed_ = false;
}

void Gargle::process(float* io, std::size_t frames) noexcept {
    primed_ = true;
    std::size_t f = 0;
    for (; f < frames && !squareBlend_.settled(); ++f) {
        const double blend = squareBlend_.next();
        const double triangle = triangleEnvelope(lfo_.phase());
        // With blend 0.25 at phase 0.3, triangle 0.6 and square 1 give 0.7.
        const double envelope = triangle + blend * (squareEnvelope(lfo_.phase()) - triangle);
        lfo_.advance();
        io[2 * f] = static_cast<float>(io[2 * f] * envelope);
        io[2 * f + 1] = static_cast<float>(io[2 * f + 1] * envelope);
    }
    // If the glide outlasts the buffer, this receives zero frames and leaves the samples alone.
    processSettled(io + 2 * f, frames - f);
}

// The shape no longer gliding: the same envelope, with the phase kept in 0..1 by a subtraction
// (the oscillator advances by far less than a cycle a frame, so that is what its floor does).
void Gargle::processSettled(float* io, std::size_t frames) noexcept {
    const double blend = squareBlend_.value();
    double phase = lfo_.phase();
    const double increment = lfo_.increment();
    for (std::size_t f = 0; f < frames; ++f) {
        const double triangle = 1.0 - std::fabs(2.0 * phase - 1.0);
        const double square = (phase >= 0.25 && phase < 0.75) ? 1.0 : 0.0;
        const double envelope = triangle + blend * (square - triangle);
        phase += increment;
        if (phase >= 1.0) phase -= 1.0;
        io[2 * f] = static_cast<float>(io[2 * f] * envelope);
        io[2 * f + 1] = static_cast<float>(io[2 * f + 1] * envelope);
    }
    // Without this store the next call would resume from the phase this one started at.
    lfo_.setPhase(phase);
}

}  // namespace nebrik::audio::fx
