// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/fx/ModulatedDelay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "audio/fx/DenormalGuard.h"
#include "audio/fx/FxMath.h"

namespace nebrik::audio::fx {

namespace {
std::size_t lineAgesFor(float maxCentreDelayMs) {
    // The sweep at 100 % depth reaches twice the centre delay.
    return msToWholeSamples(2.0f * maxCentreDelayMs) + 4;
}
}  // namespace

ModulatedDelay::ModulatedDelay(float maxCentreDelayMs)
    : lines_{DelayLine(lineAgesFor(maxCentreDelayMs)), DelayLine(lineAgesFor(maxCentreDelayMs))} {}

void ModulatedDelay::apply(const ModulationSettings& s) noexcept {
    wet_.setTarget(s.wetPercent / 100.0);
    feedback_.setTarget(s.feedbackPercent / 100.0);
    centreSamples_.setTarget(msToSamples(s.centreDelayMs));
    swingSamples_.setTarget(msToSamples(s.centreDelayMs) * s.depthPercent / 100.0);
    sineBlend_.setTarget(s.waveform == 0 ? 0.0 : 1.0);
    phaseOffset_.setTarget((s.phaseStep - 2) * 0.25);
    lfo_.setFrequencyHz(s.frequencyHz);
    if (!primed_) snapControls();
}

void ModulatedDelay::snapControls() noexcept {
    for (Smoother* s :
         {&wet_, &feedback_, &centreSamples_, &swingSamples_, &sineBlend_, &phaseOffset_}) {
        s->snap();
    }
}

void ModulatedDelay::reset() noexcept {
    for (DelayLine& line : lines_) line.clear();
    lfo_.resetPhase();
    snapControls();
    primed_ = false;
}

double ModulatedDelay::sweptDelaySamples(double centre, double swing, double shapeBlend,
                                         double phase) const noexcept {
    const double triangle = Lfo::triangle(phase);
    const double shape = triangle + shapeBlend * (Lfo::sine(phase) - triangle);
    const double maxDelay = static_cast<double>(lines_[0].capacity()) - 2.0;
    return std::clamp(centre + swing * shape, kMinDelaySamples, maxDelay);
}

void ModulatedDelay::process(float* io, std::size_t frames) noexcept {
    DenormalGuard guard;
    primed_ = true;
    std::size_t f = 0;
    for (; f < frames && !settled(); ++f) processFrame(io + 2 * f);
    processSettled(io + 2 * f, frames - f);
}

bool ModulatedDelay::settled() const noexcept {
    return wet_.settled() && feedback_.settled() && centreSamples_.settled() &&
           swingSamples_.settled() && sineBlend_.settled() && phaseOffset_.settled();
}

void ModulatedDelay::processFrame(float* frame) noexcept {
    const double wet = wet_.next();
    const auto feedback = static_cast<float>(feedback_.next());
    const double centre = centreSamples_.next();
    const double swing = swingSamples_.next();
    const double blend = sineBlend_.next();
    const double phaseOffset = phaseOffset_.next();
    const double phases[2] = {lfo_.phase(), lfo_.phase() + phaseOffset + 1.0};
    lfo_.advance();
    for (int ch = 0; ch < 2; ++ch) {
        const double delay = sweptDelaySamples(centre, swing, blend, phases[ch]);
        frame[ch] = delayChannel(ch, frame[ch], delay, feedback, wet);
    }
}

float ModulatedDelay::delayChannel(int ch, float sample, double delay, float feedback,
                                   double wet) noexcept {
    // Before the push, age a holds the input of (a + 1) samples ago.
    const float delayed = lines_[ch].cubicAt(static_cast<float>(delay - 1.0));
    lines_[ch].push(softLimit(sample + feedback * delayed));
    return static_cast<float>(sample * (1.0 - wet) + delayed * wet);
}

// Settled controls: the sweep of a chunk of frames is worked out first, in one pass that the
// compiler turns into vector code (the sine is the quarter-wave polynomial of the triangle, so
// both shapes come from one folded phase); the delay lines then run frame by frame in float.
void ModulatedDelay::processSettled(float* io, std::size_t frames) noexcept {
    const auto wet = static_cast<float>(wet_.value());
    const float dry = 1.0f - wet;
    const auto feedback = static_cast<float>(feedback_.value());
    const SweepChunk sweep{static_cast<float>(centreSamples_.value()),
                           static_cast<float>(swingSamples_.value()),
                           static_cast<float>(sineBlend_.value()),
                           static_cast<float>(static_cast<double>(lines_[0].capacity()) - 2.0)};
    const double phaseOffset = phaseOffset_.value();
    std::array<std::array<float, kSweepChunk>, 2> delays;
    while (frames > 0) {
        const std::size_t n = std::min(frames, kSweepChunk);
        const double phase = lfo_.phase();
        sweep.fill(delays[0], phase, lfo_.increment());
        sweep.fill(delays[1], phase + phaseOffset + 1.0, lfo_.increment());
        const double advanced = phase + static_cast<double>(n) * lfo_.increment();
        lfo_.setPhase(advanced - std::floor(advanced));
        std::array<CubicReads, 2> reads;
        reads[0].fill(delays[0]);
        reads[1].fill(delays[1]);
        std::array<DelayLine::Cursor, 2> lines = {lines_[0].cursor(), lines_[1].cursor()};
        for (std::size_t f = 0; f < n; ++f) {
            for (std::size_t ch = 0; ch < 2; ++ch) {
                float& sample = io[2 * f + ch];
                const CubicReads& r = reads[ch];
                const auto age = static_cast<std::size_t>(r.whole[f]);
                const DelayLine::Cursor& line = lines[ch];
                const float delayed = r.newer[f] * line.at(age - 1) + r.at[f] * line.at(age) +
                                      r.older[f] * line.at(age + 1) +
                                      r.oldest[f] * line.at(age + 2);
                lines[ch].push(softLimit(sample + feedback * delayed));
                sample = sample * dry + delayed * wet;
            }
        }
        lines_[0].commit(lines[0]);
        lines_[1].commit(lines[1]);
        io += 2 * n;
        frames -= n;
    }
}

// DelayLine::cubicAt as four weights on whole ages, worked out for the chunk in vector code so
// that the frame-by-frame loop only reads and sums. Before the push, age a holds the input of
// (a + 1) samples ago, hence the read one age short of the delay.
void ModulatedDelay::CubicReads::fill(std::array<float, kSweepChunk> delays) noexcept {
    for (int i = 0; i < static_cast<int>(kSweepChunk); ++i) {
        const auto f = static_cast<std::size_t>(i);
        const float age = delays[f] - 1.0f;  // >= 1
        const auto w = static_cast<std::int32_t>(age);
        const float t = age - static_cast<float>(w);
        const float t2 = t * t;
        const float t3 = t2 * t;
        whole[f] = w;
        newer[f] = -0.5f * t + t2 - 0.5f * t3;
        at[f] = 1.0f - 2.5f * t2 + 1.5f * t3;
        older[f] = 0.5f * t + 2.0f * t2 - 1.5f * t3;
        oldest[f] = 0.5f * (t3 - t2);
    }
}

// Delays in samples for kSweepChunk consecutive frames from `phase` (in cycles), always the
// whole chunk: a fixed trip count is what lets the loop be vectorised at -O2.
void ModulatedDelay::SweepChunk::fill(std::array<float, kSweepChunk>& out, double phase,
                                      double increment) const noexcept {
    // Quarter of a cycle ahead, the triangle is 1 - 4 |r - 1/2| on r in 0..1.
    const double start = phase + 0.25;
    const auto r0 = static_cast<float>(start - std::floor(start));
    const auto step = static_cast<float>(increment);
    constexpr float kHalfPi = 1.5707963267948966f;
    // Locals, so that the stores to `out` cannot be taken to change them.
    const float c = centre, sw = swing, b = blend, longest = maxDelay;
    // An int index: a 64-bit unsigned one does not convert to float in vector registers.
    for (int i = 0; i < static_cast<int>(kSweepChunk); ++i) {
        float r = r0 + static_cast<float>(i) * step;
        r -= static_cast<float>(static_cast<int>(r));  // r < 2: the chunk moves under a cycle
        const float triangle = 1.0f - 4.0f * std::fabs(r - 0.5f);
        // sin(pi/2 t) on -1..1 (Taylor to the 9th power, within 4e-6).
        const float x = kHalfPi * triangle;
        const float x2 = x * x;
        const float sine =
            x * (1.0f + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040 + x2 / 362880))));
        const float shape = triangle + b * (sine - triangle);
        const float delay = std::max(c + sw * shape, static_cast<float>(kMinDelaySamples));
        out[static_cast<std::size_t>(i)] = std::min(delay, longest);
    }
}

}  // namespace nebrik::audio::fx
