// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One-pole glide of a control value towards its target, one step per sample. Owned by one
// processor on the mixing thread. Kept in double so that the glide reaches large targets (delay
// lengths in samples) instead of stalling a fraction of a sample short; it snaps exactly onto
// the target once within a negligible distance, so "0 % wet" really is 0.
#include <cmath>

#include "audio/fx/FxMath.h"

namespace nebrik::audio::fx {

class Smoother {
public:
    explicit Smoother(float timeConstantMs = 20.0f, double initial = 0.0) noexcept
        : value_(initial), target_(initial) {
        setTimeConstantMs(timeConstantMs);
    }

    void setTimeConstantMs(float ms) noexcept {
        step_ = 1.0 - std::exp(-1000.0 / (static_cast<double>(ms) * kSampleRateHz));
    }
    void setTarget(double target) noexcept { target_ = target; }
    void snapTo(double target) noexcept { value_ = target_ = target; }
    void snap() noexcept { value_ = target_; }

    double next() noexcept {
        const double distance = target_ - value_;
        if (std::fabs(distance) <= kSnapDistance * (1.0 + std::fabs(target_))) {
            value_ = target_;
        } else {
            value_ += distance * step_;
        }
        return value_;
    }

    double value() const noexcept { return value_; }
    double target() const noexcept { return target_; }
    bool settled() const noexcept { return value_ == target_; }

private:
    static constexpr double kSnapDistance = 1e-5;
    double value_;
    double target_;
    double step_ = 1.0;
};

}  // namespace nebrik::audio::fx
