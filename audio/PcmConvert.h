#pragma once
// Conversions between the 16-bit samples streams deliver and the float samples effects work on.
// Pure functions without state: any thread.
#include <cstddef>
#include <cstdint>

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

inline void pcmToFloat(const std::int16_t* in, float* out, std::size_t samples) noexcept {
    constexpr float kInverse = 1.0f / kPcmScale;  // a power of two: exact, as the division
    for (std::size_t i = 0; i < samples; ++i) out[i] = static_cast<float>(in[i]) * kInverse;
}

inline void floatToPcm(const float* in, std::int16_t* out, std::size_t samples) noexcept {
    for (std::size_t i = 0; i < samples; ++i) out[i] = floatToPcm(in[i]);
}

}  // namespace nebrik::audio
