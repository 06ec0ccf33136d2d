// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Low-frequency oscillator as a phase accumulator (in cycles) with sine and triangle shapes that
// share zero crossings and peaks, so a blend between them moves smoothly. Mixing thread only.
#include <cmath>
#include <numbers>

#include "audio/fx/FxMath.h"

namespace nebrik::audio::fx {

class Lfo {
public:
    void setFrequencyHz(double hz) noexcept { increment_ = hz / kSampleRateHz; }
    void resetPhase() noexcept { phase_ = 0.0; }
    double phase() const noexcept { return phase_; }
    double increment() const noexcept { return increment_; }
    // For a caller that advanced the phase itself; `phase` in 0..1.
    void setPhase(double phase) noexcept { phase_ = phase; }

    void advance() noexcept {
        phase_ += increment_;
        phase_ -= std::floor(phase_);
    }

    // Both shapes in -1..1: 0 at phase 0, +1 at 1/4, -1 at 3/4 of a cycle.
    // A folded odd polynomial (Taylor to the 9th power on a quarter cycle): within 4e-6 of the
    // true sine, several times cheaper than std::sin, which matters at two calls per frame.
    static double sine(double phase) noexcept {
        double p = phase - std::floor(phase);
        if (p >= 0.75) {
            p -= 1.0;
        } else if (p >= 0.25) {
            p = 0.5 - p;
        }
        const double x = 2.0 * std::numbers::pi * p;  // -pi/2 .. pi/2
        const double x2 = x * x;
        return x * (1.0 + x2 * (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 / 362880))));
    }
    static double triangle(double phase) noexcept {
        const double p = phase - std::floor(phase);
        if (p < 0.25) return 4.0 * p;
        if (p < 0.75) return 2.0 - 4.0 * p;
        return 4.0 * p - 4.0;
    }

private:
    double phase_ = 0.0;
    double increment_ = 0.0;
};

}  // namespace nebrik::audio::fx
