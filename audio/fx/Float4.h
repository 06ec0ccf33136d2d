// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Four floats processed as one (the compiler's generic vector type: SSE on x86-64, NEON on
// ARM, plain code elsewhere), for the few loops whose lanes are separate signals rather than
// consecutive samples. Pure values; any thread.
#include <cstring>

namespace nebrik::audio::fx {

using Float4 = float __attribute__((vector_size(16)));

inline Float4 load4(const float* p) noexcept {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store4(float* p, Float4 v) noexcept { std::memcpy(p, &v, sizeof v); }

inline Float4 splat4(float x) noexcept { return Float4{x, x, x, x}; }

// The unnormalised 8-point Hadamard (Walsh, natural order) transform of lanes lo[0..3],
// hi[0..3] as lines 0..7: three butterfly stages, the inner two by swapping lanes.
inline void walshHadamard8(Float4& lo, Float4& hi) noexcept {
    const Float4 sum = lo + hi;
    const Float4 difference = lo - hi;
    const auto stages = [](Float4 v) {
        const Float4 kSpan2Signs = {1.0f, 1.0f, -1.0f, -1.0f};
        const Float4 kSpan1Signs = {1.0f, -1.0f, 1.0f, -1.0f};
        v = __builtin_shufflevector(v, v, 0, 1, 0, 1) +
            __builtin_shufflevector(v, v, 2, 3, 2, 3) * kSpan2Signs;
        return __builtin_shufflevector(v, v, 0, 0, 2, 2) +
               __builtin_shufflevector(v, v, 1, 1, 3, 3) * kSpan1Signs;
    };
    lo = stages(sum);
    hi = stages(difference);
}

}  // namespace nebrik::audio::fx
