// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/FftAnalyser.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/AudioTypes.h"

namespace nebrik::audio {

static_assert(FftAnalyser::kBins == kFftMagnitudes,
              "the public magnitude count follows the FFT size");

struct FftAnalyser::Fftw {
    float* input = nullptr;
    fftwf_complex* output = nullptr;
    fftwf_plan plan = nullptr;
};

FftAnalyser::FftAnalyser() : fftw_(new Fftw) {
    fftw_->input = fftwf_alloc_real(kWindowSamples);
    fftw_->output = fftwf_alloc_complex(kBins + 1);
    // Estimate, not measure: planning runs on the control thread and must be quick.
    fftw_->plan = fftwf_plan_dft_r2c_1d(static_cast<int>(kWindowSamples), fftw_->input,
                                        fftw_->output, FFTW_ESTIMATE);
    // Periodic Hann window. A sine of amplitude A centred on a bin gives |X| = A * sum(w) / 2,
    // so 2 / sum(w) brings it back to A.
    double sum = 0.0;
    for (std::size_t n = 0; n < kWindowSamples; ++n) {
        const double w =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) / kWindowSamples);
        window_[n] = static_cast<float>(w);
        sum += w;
    }
    scale_ = static_cast<float>(2.0 / sum);
}

FftAnalyser::~FftAnalyser() {
    fftwf_destroy_plan(fftw_->plan);
    fftwf_free(fftw_->output);
    fftwf_free(fftw_->input);
    delete fftw_;
}

void FftAnalyser::magnitudes(const float* mono, float* magnitudes) noexcept {
    // Silence is answered without the transform, so it reads exactly 0 whatever rounding the
    // transform might do.
    if (std::all_of(mono, mono + kWindowSamples, [](float s) { return s == 0.0f; })) {
        std::fill(magnitudes, magnitudes + kBins, 0.0f);
        return;
    }
    for (std::size_t n = 0; n < kWindowSamples; ++n) fftw_->input[n] = mono[n] * window_[n];
    fftwf_execute(fftw_->plan);
    for (std::size_t k = 0; k < kBins; ++k) {
        const float re = fftw_->output[k][0];
        const float im = fftw_->output[k][1];
        magnitudes[k] = std::sqrt(re * re + im * im) * scale_;
    }
}

}  // namespace nebrik::audio
