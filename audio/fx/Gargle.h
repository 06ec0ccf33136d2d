// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Gargle: amplitude modulation of both channels by a 0..1 triangle or square at dwRateHz.
// Created off the audio path; setParameters/process/reset run on the mixing thread.
#include "audio/EffectParams.h"
#include "audio/fx/EffectProcessor.h"
#include "audio/fx/Lfo.h"
#include "audio/fx/Smoother.h"

namespace nebrik::audio::fx {

class Gargle final : public EffectProcessor {
public:
    Gargle();
    void setParameters(const void* record) noexcept override;
    void process(float* interleavedStereo, std::size_t frames) noexcept override;
    void reset() noexcept override;

    // The modulation envelope at a phase in cycles: triangle 0 -> 1 -> 0 over a cycle, square 1
    // over the triangle's upper half, 0 over the lower half.
    static double triangleEnvelope(double phase) noexcept;
    static double squareEnvelope(double phase) noexcept;

private:
    void processSettled(float* interleavedStereo, std::size_t frames) noexcept;
    Lfo lfo_;
    Smoother squareBlend_{10.0f};  // 0 triangle .. 1 square; glides so a shape switch is clean
    bool primed_ = false;
};

}  // namespace nebrik::audio::fx
