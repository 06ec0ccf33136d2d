// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small conversions shared by the effect processors. Pure functions; any thread.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "audio/AudioTypes.h"

namespace nebrik::audio::fx {

inline constexpr float kSampleRateHz = static_cast<float>(kSampleRate);

inline float dbToGain(float db) noexcept { return std::pow(10.0f, db / 20.0f); }

inline float msToSamples(float ms) noexcept { return ms * kSampleRateHz / 1000.0f; }

inline std::size_t msToWholeSamples(float ms) noexcept {
    return static_cast<std::size_t>(std::lround(std::max(0.0f, msToSamples(ms))));
}

// Transparent up to |x| = 2 (well above full scale), then bends smoothly towards 4. Sits inside
// feedback loops so that a loop gain of 100 % with steady input stays bounded instead of growing
// without limit; ordinary material never reaches the knee.
inline float softLimit(float x) noexcept {
    constexpr float kKnee = 2.0f;
    const float magnitude = std::fabs(x);
    if (magnitude <= kKnee) return x;
    const float bent = kKnee + kKnee * std::tanh((magnitude - kKnee) / kKnee);
    return std::copysign(bent, x);
}

}  // namespace nebrik::audio::fx
