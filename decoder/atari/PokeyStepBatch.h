// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chip's level steps on their way to the band limiter, handed over in batches: fewer calls,
// the kernels of a batch in one loop, and whether an underflow steps at all is recorded without
// a branch (with noise it is random, and a mispredicted branch an underflow cost more than the
// rest of its work). The owner flushes before anything else may add to the same bus, so the
// steps reach the buffer in the order they would one by one. No allocation.
#include <cstdint>

#include "decoder/atari/PokeyBandLimiter.h"

namespace nebrik::atari {

class PokeyStepBatch {
public:
    // Steps go to `bus` of `output`; with no output they are dropped.
    void connect(PokeyBandLimiter* output, int bus) {
        output_ = output;
        bus_ = bus;
    }

    // A step of `delta` at `cycle` if `taken`. Cycles come in order.
    void add(std::int64_t cycle, float delta, bool taken) {
        cycles_[count_] = cycle;
        deltas_[count_] = delta;
        count_ += taken ? 1 : 0;
        if (count_ == kSize) flush();
    }

    void flush() {
        if (output_ != nullptr && count_ > 0) output_->addSteps(bus_, cycles_, deltas_, count_);
        count_ = 0;
    }

private:
    static constexpr int kSize = 64;
    PokeyBandLimiter* output_ = nullptr;
    int bus_ = PokeyBandLimiter::kBoth;
    int count_ = 0;
    std::int64_t cycles_[kSize];
    float deltas_[kSize];
};

}  // namespace nebrik::atari
