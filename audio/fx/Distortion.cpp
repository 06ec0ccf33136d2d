// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/fx/Distortion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "audio/fx/DenormalGuard.h"
#include "audio/fx/FxMath.h"

namespace nebrik::audio::fx {

namespace {
constexpr double kButterworthQ = 0.7071067811865476;
// Keeps every filter frequency clear of the Nyquist frequency, where the formulas break down.
constexpr double kHighestFilterHz = 0.45 * kSampleRateHz;

// Edge 0..100 % maps to a drive of 0..~200: gentle for the first tens of percent, then steep.
double driveForEdge(float edgePercent) {
    const double edge = std::clamp(edgePercent / 100.0, 0.0, 0.99);
    return 2.0 * edge / (1.0 - edge);
}
}  // namespace

Distortion::Distortion() {
    const DistortionParams defaults;
    setParameters(&defaults);
}

void Distortion::setParameters(const void* record) noexcept {
    DistortionParams p;
    std::memcpy(&p, record, sizeof p);
    outputGain_.setTarget(dbToGain(p.fGain));
    drive_.setTarget(driveForEdge(p.fEdge));
    logCutoffHz_.setTarget(std::log(p.fPreLowpassCutoff));
    logCentreHz_.setTarget(std::log(p.fPostEQCenterFrequency));
    logBandwidthHz_.setTarget(std::log(p.fPostEQBandwidth));
    if (!primed_) snapControls();
}

void Distortion::snapControls() noexcept {
    for (Smoother* s : {&logCutoffHz_, &logCentreHz_, &logBandwidthHz_, &drive_, &outputGain_}) {
        s->snap();
    }
    updateFilters();
}

void Distortion::updateFilters() noexcept {
    const double cutoff = std::min(std::exp(logCutoffHz_.value()), kHighestFilterHz);
    const double centre = std::min(std::exp(logCentreHz_.value()), kHighestFilterHz);
    const double bandwidth = std::exp(logBandwidthHz_.value());
    preCoefficients_ = BiquadCoefficients::lowPass(cutoff, kButterworthQ);
    postCoefficients_ = BiquadCoefficients::bandPass(centre, centre / bandwidth);
}

namespace {
// How far from 0 the series for G below is used.
constexpr float kSeriesReach = 0.25f;

// G(r) = (r - ln(1 + r)) / r^2 by its series, 1/2 - r/3 + r^2/4 - ... to the 9th power: within
// 1e-7 for |r| < kSeriesReach.
inline float integralSeries(float r) noexcept {
    return 1.0f / 2 +
           r * (-1.0f / 3 +
                r * (1.0f / 4 +
                     r * (-1.0f / 5 +
                          r * (1.0f / 6 +
                               r * (-1.0f / 7 +
                                    r * (1.0f / 8 +
                                         r * (-1.0f / 9 + r * (1.0f / 10 + r * (-1.0f / 11)))))))));
}

// G(r) = (r - ln(1 + r)) / r^2 for r > -1, 1/2 at r = 0: the factor through which the curve's
// integral is written below without the difference of two nearly equal numbers.
float integralFactor(float r) noexcept {
    if (std::fabs(r) < kSeriesReach) return integralSeries(r);
    return (r - std::log1p(r)) / (r * r);
}
}  // namespace

// The curve's integral from 0 to u >= 0 is F(u) = (1 + k) u^2 G(k u); between u0 and u1 on one
// side of zero it is (1 + k) (u1 - u0) / a (u0 + (u1 - u0) G(r) / a) with a = 1 + k u0 and
// r = k (u1 - u0) / a. Both forms stay accurate in float however short the segment, where the
// difference of antiderivatives over the segment's length needs double precision and still
// loses most of it.
float Distortion::AntiAliasedShaper::meanOverSegment(float x0, float x1, float drive) noexcept {
    const float u0 = std::fabs(x0);
    const float u1 = std::fabs(x1);
    const float lift = 1.0f + drive;
    if ((x0 < 0.0f) != (x1 < 0.0f)) {  // crosses zero; F is even
        const float integral =
            lift * (u1 * u1 * integralFactor(drive * u1) - u0 * u0 * integralFactor(drive * u0));
        return integral / (x1 - x0);
    }
    const float inverseA = 1.0f / (1.0f + drive * u0);
    const float step = u1 - u0;
    const float mean =
        lift * inverseA * (u0 + step * inverseA * integralFactor(drive * step * inverseA));
    return x1 < 0.0f || x0 < 0.0f ? -mean : mean;
}

void Distortion::reset() noexcept {
    for (Biquad& b : preLowpass_) b.clear();
    for (AntiAliasedShaper& s : shapers_) s.clear();
    for (Biquad& b : postBand_) b.clear();
    snapControls();
    primed_ = false;
}

void Distortion::process(float* io, std::size_t frames) noexcept {
    DenormalGuard guard;
    primed_ = true;
    while (frames > 0) {
        const std::size_t block = std::min(frames, kControlBlockFrames);
        const bool filtersGlide =
            !(logCutoffHz_.settled() && logCentreHz_.settled() && logBandwidthHz_.settled());
        if (filtersGlide) {
            for (std::size_t i = 0; i < block; ++i) {
                logCutoffHz_.next();
                logCentreHz_.next();
                logBandwidthHz_.next();
            }
            updateFilters();
        }
        processBlock(io, block);
        io += 2 * block;
        frames -= block;
    }
}

// Stage by stage over the block, with the filters' and shaper's state in locals: as members they
// could alias the samples, and the compiler would store and reload them on every frame.
void Distortion::processBlock(float* io, std::size_t frames) noexcept {
    const bool steady = drive_.settled() && outputGain_.settled();
    Block drive{};
    Block gain{};
    for (std::size_t f = 0; f < frames; ++f) {
        drive[f] = static_cast<float>(steady ? drive_.value() : drive_.next());
        gain[f] = static_cast<float>(steady ? outputGain_.value() : outputGain_.next());
    }
    std::array<Block, 2> x{};
    for (std::size_t f = 0; f < frames; ++f) {
        x[0][f] = io[2 * f];
        x[1][f] = io[2 * f + 1];
    }
    filterBlock(preLowpass_, preCoefficients_, x, frames);
    shapers_[0].processBlock(x[0], drive, frames);
    shapers_[1].processBlock(x[1], drive, frames);
    filterBlock(postBand_, postCoefficients_, x, frames);
    for (std::size_t f = 0; f < frames; ++f) {
        io[2 * f] = gain[f] * x[0][f];
        io[2 * f + 1] = gain[f] * x[1][f];
    }
}

// Both channels in one loop: their recursions are independent and overlap.
void Distortion::filterBlock(std::array<Biquad, 2>& filters, const BiquadCoefficients& c,
                             std::array<Block, 2>& x, std::size_t frames) noexcept {
    std::array<Biquad, 2> local = filters;
    const BiquadCoefficients coefficients = c;
    for (std::size_t f = 0; f < frames; ++f) {
        x[0][f] = local[0].process(x[0][f], coefficients);
        x[1][f] = local[1].process(x[1][f], coefficients);
    }
    filters = local;
}

// The common case (both ends on one side of zero,
// a short enough segment for the series) runs for the whole block in vector code; the frames
// that need the other forms are redone one by one.
void Distortion::AntiAliasedShaper::processBlock(Block& x, const Block& drive,
                                                 std::size_t frames) noexcept {
    constexpr int kN = static_cast<int>(kControlBlockFrames);
    std::array<float, kControlBlockFrames + 1> ends;
    ends[0] = previous_;
    std::copy(x.begin(), x.end(), ends.begin() + 1);
    Block mean;
    std::array<std::int32_t, kControlBlockFrames> redo;
    for (int f = 0; f < kN; ++f) {
        const float x0 = ends[static_cast<std::size_t>(f)];
        const float x1 = ends[static_cast<std::size_t>(f) + 1];
        const float k = drive[static_cast<std::size_t>(f)];
        const float u0 = std::fabs(x0);
        const float inverseA = 1.0f / (1.0f + k * u0);
        const float step = std::fabs(x1) - u0;
        const float r = k * step * inverseA;
        const float m = (1.0f + k) * inverseA * (u0 + step * inverseA * integralSeries(r));
        mean[static_cast<std::size_t>(f)] = std::copysign(m, x0 + x1);
        redo[static_cast<std::size_t>(f)] = (x0 * x1 < 0.0f) | (std::fabs(r) >= kSeriesReach);
    }
    for (std::size_t f = 0; f < frames; ++f) {
        x[f] = redo[f] != 0 ? meanOverSegment(ends[f], ends[f + 1], drive[f]) : mean[f];
    }
    previous_ = ends[frames];
}

}  // namespace nebrik::audio::fx
