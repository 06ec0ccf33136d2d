// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversions between the 16-bit samples streams deliver and the float samples effects work on.
// Pure functions without state: any thread.
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nebrik::audio {

inline constexpr float kPcmScale = 32768.0f;

// Adding and taking away 1.5 * 2^23 leaves a float of magnitude below 2^22 rounded to the
// nearest integer, ties to even: what lrint does in the default rounding mode, without a call.
inline constexpr float kRoundingMagic = 12582912.0f;

// Rounds to nearest (ties to even), clamps to 16 bits, and turns NaN from a misbehaving effect
// into silence rather than a full-scale click. Only comparisons, adds and a plain conversion, so
// the compiler vectorises whole blocks of it.
inline std::int16_t floatToPcm(float sample) noexcept {
    float v = sample * kPcmScale;
    v = v == v ? v : 0.0f;
    v = v < -32768.0f ? -32768.0f : v;
    v = v > 32767.0f ? 32767.0f : v;
    // Never built with -ffast-math, which would fold this away.
    return static_cast<std::int16_t>((v + kRoundingMagic) - kRoundingMagic);
}

// Loops run in groups of this many samples: a fixed count the compiler vectorises even at -O2.
inline constexpr std::size_t kVectorGroup = 16;

inline void pcmToFloat(const std::int16_t* in, float* out, std::size_t samples) noexcept {
    constexpr float kInverse = 1.0f / kPcmScale;  // a power of two: exact, as the division
    const std::size_t grouped = samples - samples % kVectorGroup;
    for (std::size_t i = 0; i < grouped; i += kVectorGroup) {
        for (std::size_t j = 0; j < kVectorGroup; ++j) {
            out[i + j] = static_cast<float>(in[i + j]) * kInverse;
        }
    }
    for (std::size_t i = grouped; i < samples; ++i) out[i] = static_cast<float>(in[i]) * kInverse;
}

// out = in * gain, as 16-bit samples, exactly as floatToPcm on each. With SSE2 eight at a time:
// the compiler does not vectorise the clamp and NaN test on its own at -O2.
inline void scaleToPcm(const float* in, float gain, std::int16_t* out,
                       std::size_t samples) noexcept {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(gain * kPcmScale);
    const __m128 low = _mm_set1_ps(-32768.0f);
    const __m128 high = _mm_set1_ps(32767.0f);
    auto convert = [&](const float* from) {
        __m128 v = _mm_mul_ps(_mm_loadu_ps(from), scale);
        v = _mm_and_ps(v, _mm_cmpord_ps(v, v));  // NaN -> 0
        v = _mm_min_ps(_mm_max_ps(v, low), high);
        return _mm_cvtps_epi32(v);  // rounds to nearest, ties to even, as lrint
    };
    for (; i + 8 <= samples; i += 8) {
        const __m128i packed = _mm_packs_epi32(convert(in + i), convert(in + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
#endif
    for (; i < samples; ++i) out[i] = floatToPcm(in[i] * gain);
}

inline void floatToPcm(const float* in, std::int16_t* out, std::size_t samples) noexcept {
    scaleToPcm(in, 1.0f, out, samples);
}

}  // namespace nebrik::audio
