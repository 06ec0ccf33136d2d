// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scoped flush-to-zero / denormals-are-zero for the calling thread, restored on exit. Decaying
// feedback loops (reverb, echo, filters) would otherwise crawl through subnormal numbers, which
// costs tens of times the normal arithmetic on x86. Cheap enough to wrap every process() call.
#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif
#include <cstdint>

namespace nebrik::audio::fx {

class DenormalGuard {
public:
#if defined(__SSE2__) || defined(_M_X64)
    DenormalGuard() noexcept : saved_(_mm_getcsr()) {
        _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
    }
    ~DenormalGuard() { _mm_setcsr(saved_); }

private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved_;
#elif defined(__aarch64__)
    DenormalGuard() noexcept {
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(saved_));
        const std::uint64_t flushing = saved_ | (std::uint64_t{1} << 24);
        __asm__ __volatile__("msr fpcr, %0" : : "r"(flushing));
    }
    ~DenormalGuard() { __asm__ __volatile__("msr fpcr, %0" : : "r"(saved_)); }

private:
    std::uint64_t saved_;
#else
    DenormalGuard() noexcept = default;
#endif
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;
};

}  // namespace nebrik::audio::fx
