// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Second-order IIR sections after the well-known audio-EQ cookbook formulas, run in transposed
// direct form II. Mixing thread only; coefficient computation involves no allocation.
#include <cmath>
#include <numbers>

#include "audio/fx/FxMath.h"

namespace nebrik::audio::fx {

struct BiquadCoefficients {
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    static BiquadCoefficients lowPass(double cutoffHz, double q) noexcept {
        const Prototype p(cutoffHz, q);
        const double b1 = (1.0 - p.cosW) / p.a0;
        return p.normalise(b1 / 2.0, b1, b1 / 2.0);
    }
    // Band-pass with 0 dB gain at the centre; -3 dB points centreHz/q apart (geometric centre).
    static BiquadCoefficients bandPass(double centreHz, double q) noexcept {
        const Prototype p(centreHz, q);
        return p.normalise(p.alpha / p.a0, 0.0, -p.alpha / p.a0);
    }

private:
    struct Prototype {
        Prototype(double hz, double q) {
            const double w0 = 2.0 * std::numbers::pi * hz / kSampleRateHz;
            cosW = std::cos(w0);
            alpha = std::sin(w0) / (2.0 * q);
            a0 = 1.0 + alpha;
        }
        BiquadCoefficients normalise(double forward0, double forward1, double forward2) const {
            return {static_cast<float>(forward0), static_cast<float>(forward1),
                    static_cast<float>(forward2), static_cast<float>(-2.0 * cosW / a0),
                    static_cast<float>((1.0 - alpha) / a0)};
        }
        double cosW, alpha, a0;
    };
};

class Biquad {
public:
    float process(float x, const BiquadCoefficients& c) noexcept {
        const float y = c.b0 * x + s1_;
        s1_ = c.b1 * x - c.a1 * y + s2_;
        s2_ = c.b2 * x - c.a2 * y;
        return y;
    }
    void clear() noexcept { s1_ = s2_ = 0.0f; }

private:
    float s1_ = 0.0f;
    float s2_ = 0.0f;
};

}  // namespace nebrik::audio::fx
