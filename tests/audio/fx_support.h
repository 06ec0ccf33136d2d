// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Signals, rendering and measurements for the effect-processor tests. The measurements are
// written independently of the processors' own building blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "audio/EffectParams.h"
#include "audio/fx/EffectProcessor.h"

namespace nebrik::test::fx {

using audio::EffectProcessor;
using audio::EffectType;

inline constexpr double kRate = 44100.0;

// Readable names for table-driven cases ("thr-20_ratio3" becomes "thrm20_ratio3", 0.5 "0p5"); a
// case type supplies caseName(), found by argument-dependent lookup.
inline std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
inline std::string caseName(float v) { return number(v); }
struct CaseNamer {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        std::string name;
        for (char c : caseName(info.param)) {
            name += c == '-'                                      ? 'm'
                    : c == '.'                                    ? 'p'
                    : std::isalnum(static_cast<unsigned char>(c)) ? c
                                                                  : '_';
        }
        return name;
    }
};
using Samples = std::vector<float>;  // one channel, or interleaved stereo where named so

inline std::size_t framesFor(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

template <class Params>
std::unique_ptr<EffectProcessor> makeEffect(EffectType type, const Params& params) {
    auto effect = audio::createEffectProcessor(type);
    if (effect) effect->setParameters(&params);
    return effect;
}

// Runs interleaved stereo through the effect in uneven blocks, as a mixing thread would, so
// that state carried across block boundaries is exercised.
inline void render(EffectProcessor& effect, Samples& stereo) {
    static constexpr std::size_t kBlocks[] = {512, 1, 1024, 37, 256, 700};
    std::size_t done = 0;
    const std::size_t frames = stereo.size() / 2;
    for (std::size_t i = 0; done < frames; ++i) {
        const std::size_t n = std::min(kBlocks[i % std::size(kBlocks)], frames - done);
        effect.process(stereo.data() + 2 * done, n);
        done += n;
    }
}

inline Samples interleave(const Samples& left, const Samples& right) {
    Samples out(2 * left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    return out;
}
inline Samples channel(const Samples& stereo, int ch) {
    Samples out(stereo.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + ch];
    return out;
}
inline Samples slice(const Samples& s, std::size_t from, std::size_t to) {
    return Samples(s.begin() + static_cast<std::ptrdiff_t>(from),
                   s.begin() + static_cast<std::ptrdiff_t>(std::min(to, s.size())));
}

// Interleaved stereo silence with one impulse frame at the start.
inline Samples stereoImpulse(std::size_t frames, float left = 1.0f, float right = 1.0f) {
    Samples s{left, right};
    s.resize(2 * std::max<std::size_t>(frames, 1), 0.0f);
    return s;
}

inline Samples sine(std::size_t frames, double hz, double amplitude, double phase = 0.0) {
    Samples out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        out[i] = static_cast<float>(amplitude *
                                    std::sin(2.0 * std::numbers::pi * hz * i / kRate + phase));
    }
    return out;
}
inline Samples stereoSine(std::size_t frames, double hz, double amplitude) {
    const Samples s = sine(frames, hz, amplitude);
    return interleave(s, s);
}
// Deterministic white noise in -amplitude..amplitude.
inline Samples noise(std::size_t frames, double amplitude, unsigned seed = 1) {
    Samples out(frames);
    unsigned state = seed * 2654435761u + 12345u;
    for (float& x : out) {
        state = state * 1664525u + 1013904223u;
        x = static_cast<float>(amplitude * ((state >> 8) / double(1u << 24) * 2.0 - 1.0));
    }
    return out;
}

inline double peak(const Samples& s) {
    double p = 0.0;
    for (float x : s) p = std::max(p, std::fabs(double(x)));
    return p;
}
inline double rms(const Samples& s) {
    double e = 0.0;
    for (float x : s) e += double(x) * x;
    return s.empty() ? 0.0 : std::sqrt(e / s.size());
}
inline double toDb(double linear) { return 20.0 * std::log10(std::max(linear, 1e-30)); }
inline double maxStep(const Samples& s) {
    double m = 0.0;
    for (std::size_t i = 1; i < s.size(); ++i) m = std::max(m, std::fabs(double(s[i]) - s[i - 1]));
    return m;
}

// Amplitude of the component at `hz` (a sine of amplitude A reads A), Hann-windowed so that
// strong neighbours do not leak into it.
inline double toneAmplitude(const Samples& s, double hz) {
    double re = 0.0, im = 0.0, windowSum = 0.0;
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1));
        const double angle = 2.0 * std::numbers::pi * hz * i / kRate;
        re += w * s[i] * std::cos(angle);
        im += w * s[i] * std::sin(angle);
        windowSum += w;
    }
    return 2.0 * std::hypot(re, im) / windowSum;
}

// Linear-phase windowed-sinc band-pass (Blackman), applied by direct convolution.
inline Samples bandPassed(const Samples& s, double lowHz, double highHz, std::size_t taps = 511) {
    std::vector<double> h(taps);
    const double mid = (taps - 1) / 2.0;
    for (std::size_t i = 0; i < taps; ++i) {
        const double t = i - mid;
        auto sinc = [&](double hz) {
            return t == 0.0
                       ? 2.0 * hz / kRate
                       : std::sin(2.0 * std::numbers::pi * hz * t / kRate) / (std::numbers::pi * t);
        };
        const double w = 0.42 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (taps - 1)) +
                         0.08 * std::cos(4.0 * std::numbers::pi * i / (taps - 1));
        h[i] = (sinc(highHz) - sinc(lowHz)) * w;
    }
    Samples out(s.size(), 0.0f);
    for (std::size_t n = 0; n < s.size(); ++n) {
        double acc = 0.0;
        const std::size_t kMax = std::min(taps, n + 1);
        for (std::size_t k = 0; k < kMax; ++k) acc += h[k] * s[n - k];
        out[n] = static_cast<float>(acc);
    }
    return out;
}

// RT60 of an impulse response by Schroeder backward integration: the energy decay curve is
// fitted by a straight line between -5 and -(5 + spanDb) dB and extrapolated to -60 dB.
// Returns seconds, or a negative value when the curve never falls that far.
inline double decayTimeSeconds(const Samples& ir, double spanDb = 30.0) {
    std::vector<double> edc(ir.size() + 1, 0.0);
    for (std::size_t i = ir.size(); i-- > 0;) edc[i] = edc[i + 1] + double(ir[i]) * ir[i];
    if (edc[0] <= 0.0) return -1.0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < ir.size(); ++i) {
        const double db = 10.0 * std::log10(std::max(edc[i] / edc[0], 1e-300));
        if (db > -5.0) continue;
        if (db < -5.0 - spanDb) break;
        const double t = i / kRate;
        sx += t, sy += db, sxx += t * t, sxy += t * db;
        ++n;
    }
    if (n < 10) return -1.0;
    const double slopeDbPerSecond = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return slopeDbPerSecond < 0.0 ? -60.0 / slopeDbPerSecond : -1.0;
}

}  // namespace nebrik::test::fx
