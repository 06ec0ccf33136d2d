#include "audio/fx/Distortion.h"

#include <algorithm>
#include <cmath>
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

double Distortion::AntiAliasedShaper::antiderivative(double x, double drive) noexcept {
    const double u = std::fabs(x);
    if (drive < 1e-6) return 0.5 * x * x;
    const double ku = drive * u;
    return (1.0 + drive) * (ku - std::log1p(ku)) / (drive * drive);
}

float Distortion::AntiAliasedShaper::process(float x, double drive) noexcept {
    if (drive != previousDrive_) {
        previousIntegral_ = antiderivative(previous_, drive);
        previousDrive_ = drive;
    }
    const double integral = antiderivative(x, drive);
    const double step = x - previous_;
    double y;
    if (std::fabs(step) < 1e-5) {
        y = shape(0.5 * (x + previous_), drive);  // the mean over a tiny segment
    } else {
        y = (integral - previousIntegral_) / step;
    }
    previous_ = x;
    previousIntegral_ = integral;
    return static_cast<float>(y);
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

void Distortion::processBlock(float* io, std::size_t frames) noexcept {
    for (std::size_t f = 0; f < frames; ++f) {
        const double drive = drive_.next();
        const auto gain = static_cast<float>(outputGain_.next());
        for (int ch = 0; ch < 2; ++ch) {
            float& sample = io[2 * f + ch];
            const float filtered = preLowpass_[ch].process(sample, preCoefficients_);
            sample = gain * postBand_[ch].process(shapers_[ch].process(filtered, drive),
                                                  postCoefficients_);
        }
    }
}

}  // namespace nebrik::audio::fx
