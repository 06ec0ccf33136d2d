// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives a PokeySound the way the machine does (writes at cycles, renders in blocks) and
// measures what comes out: frequency by zero crossings, amplitude of one frequency, RMS,
// the places of steps.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "decoder/atari/PokeySound.h"

namespace nebrik::atari::test {

constexpr int kRate = 44100;

class PokeyRig {
public:
    explicit PokeyRig(double clockHz, bool stereo = false, int rate = kRate)
        : clockHz_(clockHz), sound_(clockHz, rate, stereo) {}

    PokeySound& sound() { return sound_; }
    std::int64_t cycle() const { return cycle_; }
    double clockHz() const { return clockHz_; }

    void write(std::uint8_t reg, std::uint8_t value, int chip = 0) {
        sound_.pokeyWrite(cycle_, chip, reg, value);
    }
    // Moves time on without rendering (the output is kept for the next render).
    void wait(std::int64_t cycles) { cycle_ += cycles; }

    // Renders up to the current cycle plus `seconds`, in blocks of about a PAL frame.
    void run(double seconds) { runCycles(static_cast<std::int64_t>(seconds * clockHz_)); }
    void runCycles(std::int64_t cycles) {
        const std::int64_t end = cycle_ + cycles;
        while (cycle_ < end) {
            cycle_ = std::min(end, cycle_ + 35568);
            drain();
        }
    }
    void drain() {
        std::int16_t block[2 * 1024];
        for (;;) {
            const int frames = sound_.render(cycle_, block, 1024);
            for (int i = 0; i < frames; ++i) {
                left.push_back(block[2 * i]);
                right.push_back(block[2 * i + 1]);
            }
            if (frames < 1024) return;
        }
    }

    std::vector<double> left;
    std::vector<double> right;

private:
    double clockHz_;
    std::int64_t cycle_ = 0;
    PokeySound sound_;
};

inline std::vector<double> slice(const std::vector<double>& x, std::size_t from, std::size_t to) {
    to = std::min(to, x.size());
    return {x.begin() + static_cast<std::ptrdiff_t>(std::min(from, to)),
            x.begin() + static_cast<std::ptrdiff_t>(to)};
}

inline double rms(const std::vector<double>& x) {
    if (x.empty()) return 0.0;
    double mean = 0.0;
    for (double v : x) mean += v;
    mean /= static_cast<double>(x.size());
    double sum = 0.0;
    for (double v : x) sum += (v - mean) * (v - mean);
    return std::sqrt(sum / static_cast<double>(x.size()));
}

// Frequency from the rising zero crossings (linearly interpolated) of a signal around zero:
// whole periods between the first and the last crossing over the time between them.
inline double zeroCrossingFrequency(const std::vector<double>& x, int rate) {
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0 && x[i] >= 0.0) {
            const double t = static_cast<double>(i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * static_cast<double>(rate) / (last - first);
}

// Amplitude of the component at `frequency` (Hann window, corrected for its gain).
inline double amplitudeAt(const std::vector<double>& x, int rate, double frequency) {
    const double n = static_cast<double>(x.size());
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n);
        const double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        re += w * x[i] * std::cos(phase);
        im += w * x[i] * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / (0.5 * n);
}

inline double decibels(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-12)); }

}  // namespace nebrik::atari::test
