// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Distortion: pre-lowpass -> waveshaper whose drive grows with the edge -> post-EQ band-pass
// -> output gain. Fully wet, as the parameter record has no mix.
// Created off the audio path; setParameters/process/reset run on the mixing thread.
#include <array>
#include <cmath>

#include "audio/EffectParams.h"
#include "audio/fx/Biquad.h"
#include "audio/fx/EffectProcessor.h"
#include "audio/fx/Smoother.h"

namespace nebrik::audio::fx {

class Distortion final : public EffectProcessor {
public:
    Distortion();
    void setParameters(const void* record) noexcept override;
    void process(float* interleavedStereo, std::size_t frames) noexcept override;
    void reset() noexcept override;

    // The transfer curve at a drive k >= 0: y = (1 + k) x / (1 + k |x|). Identity at k = 0; for
    // large k small signals are lifted by (1 + k) and loud ones flattened towards +-1.
    static double shape(double x, double drive) noexcept {
        return (1.0 + drive) * x / (1.0 + drive * std::fabs(x));
    }

private:
    // Filter coefficients follow gliding frequencies in steps of this many frames.
    static constexpr std::size_t kControlBlockFrames = 16;

    void updateFilters() noexcept;
    void snapControls() noexcept;
    using Block = std::array<float, kControlBlockFrames>;

    void processBlock(float* io, std::size_t frames) noexcept;
    static void filterBlock(std::array<Biquad, 2>& filters, const BiquadCoefficients& c,
                            std::array<Block, 2>& x, std::size_t frames) noexcept;

    // The curve applied with first-order antiderivative anti-aliasing: the output is the mean of
    // the curve over the straight segment between consecutive inputs, which suppresses most of
    // the aliasing a hard curve folds back below Nyquist at no oversampling cost.
    class AntiAliasedShaper {
    public:
        // Shapes x[0..frames) in place, frame f at drive[f], continuing from the last block.
        void processBlock(Block& x, const Block& drive, std::size_t frames) noexcept;
        void clear() noexcept { previous_ = 0.0f; }

    private:
        static float meanOverSegment(float x0, float x1, float drive) noexcept;
        float previous_ = 0.0f;
    };

    std::array<Biquad, 2> preLowpass_;
    std::array<AntiAliasedShaper, 2> shapers_;
    std::array<Biquad, 2> postBand_;
    BiquadCoefficients preCoefficients_;
    BiquadCoefficients postCoefficients_;
    // Frequencies glide in the log domain so that a sweep is even across octaves.
    Smoother logCutoffHz_{30.0f};
    Smoother logCentreHz_{30.0f};
    Smoother logBandwidthHz_{30.0f};
    Smoother drive_{20.0f};
    Smoother outputGain_{20.0f};
    bool primed_ = false;
};

}  // namespace nebrik::audio::fx
