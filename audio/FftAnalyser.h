// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Magnitude spectrum of 2048 mono samples: Hann window, FFTW single precision, scaled so that a
// full-scale sine centred on a bin reads 1.0 there and digital silence reads exactly 0.
// Threads: control thread only (FFTW planning is not thread safe; the plan is made once here).
#include <cstddef>

namespace nebrik::audio {

class FftAnalyser {
public:
    static constexpr std::size_t kWindowSamples = 2048;
    static constexpr std::size_t kBins = kWindowSamples / 2;

    FftAnalyser();
    ~FftAnalyser();
    FftAnalyser(const FftAnalyser&) = delete;
    FftAnalyser& operator=(const FftAnalyser&) = delete;

    // mono: kWindowSamples samples; magnitudes: kBins values (bins 0..1023).
    void magnitudes(const float* mono, float* magnitudes) noexcept;

private:
    struct Fftw;
    Fftw* fftw_;
    float window_[kWindowSamples];
    float scale_;
};

}  // namespace nebrik::audio
