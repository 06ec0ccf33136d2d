// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Logarithm and power of two in float without branches or library calls, so that loops over
// whole chunks of samples that use them become vector code. Accurate to a few parts in a
// million (a hundred-thousandth of a decibel), far below what a level or gain needs. Pure
// functions; any thread.
#include <bit>
#include <cstdint>

namespace nebrik::audio::fx {

// log2(x) for a positive normal x.
inline float fastLog2(float x) noexcept {
    const auto bits = std::bit_cast<std::int32_t>(x);
    const auto exponent = static_cast<float>((bits >> 23) - 127);
    const float m = std::bit_cast<float>((bits & 0x007fffff) | 0x3f800000);  // 1..2
    // ln(m) = 2 atanh(s) with s = (m - 1) / (m + 1) in 0..1/3: odd series to s^9.
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    const float lnM =
        2.0f * s * (1.0f + s2 * (1.0f / 3 + s2 * (1.0f / 5 + s2 * (1.0f / 7 + s2 * (1.0f / 9)))));
    constexpr float kLog2E = 1.4426950408889634f;
    return exponent + lnM * kLog2E;
}

// 2^y for y in -126..0; the caller keeps y in that range (a clamp here would keep GCC from
// vectorising the loops that use it).
inline float fastExp2NonPositive(float y) noexcept {
    const auto whole = static_cast<std::int32_t>(y);  // towards 0: y - whole in -1..0
    const float f = (y - static_cast<float>(whole)) * 0.6931471805599453f;  // ln 2^f
    // e^f, Taylor to the 8th power on -ln 2..0.
    const float ef =
        1.0f +
        f * (1.0f +
             f * (1.0f / 2 +
                  f * (1.0f / 6 +
                       f * (1.0f / 24 +
                            f * (1.0f / 120 +
                                 f * (1.0f / 720 + f * (1.0f / 5040 + f * (1.0f / 40320))))))));
    return ef * std::bit_cast<float>((whole + 127) << 23);
}

}  // namespace nebrik::audio::fx
