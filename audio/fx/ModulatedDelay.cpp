#include "audio/fx/ModulatedDelay.h"

#include <algorithm>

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

// Settled controls: the same arithmetic as processFrame with the six glides read once.
void ModulatedDelay::processSettled(float* io, std::size_t frames) noexcept {
    const double wet = wet_.value();
    const auto feedback = static_cast<float>(feedback_.value());
    const double centre = centreSamples_.value();
    const double swing = swingSamples_.value();
    const double blend = sineBlend_.value();
    const double phaseOffset = phaseOffset_.value();
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = io + 2 * f;
        const double phases[2] = {lfo_.phase(), lfo_.phase() + phaseOffset + 1.0};
        lfo_.advance();
        for (int ch = 0; ch < 2; ++ch) {
            const double delay = sweptDelaySamples(centre, swing, blend, phases[ch]);
            frame[ch] = delayChannel(ch, frame[ch], delay, feedback, wet);
        }
    }
}

}  // namespace nebrik::audio::fx
