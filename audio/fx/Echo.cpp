// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/fx/Echo.h"

#include <algorithm>
#include <cstring>

#include "audio/fx/DenormalGuard.h"
#include "audio/fx/FxMath.h"

namespace nebrik::audio::fx {

namespace {
constexpr float kDelayFadeMs = 20.0f;

// Before the push, age a holds the input of (a + 1) samples ago.
std::size_t tapAgeFor(float delayMs) {
    // Reading comes before pushing, so the age is one less than the delay: 10 ms is 441 samples at
    // 44100 Hz, giving age 440. The floor of 1 stops a zero delay from wrapping the unsigned
    // subtraction; the shortest echo is one sample late.
    return std::max<std::size_t>(msToWholeSamples(delayMs), 1) - 1;
}
}  // namespace

Echo::Echo()
    : lines_{DelayLine(msToWholeSamples(kMaxDelayMs)), DelayLine(msToWholeSamples(kMaxDelayMs))},
      taps_{CrossfadeTap(msToWholeSamples(kDelayFadeMs)),
            CrossfadeTap(msToWholeSamples(kDelayFadeMs))} {
    const EchoParams defaults;
    setParameters(&defaults);
}

void Echo::setParameters(const void* record) noexcept {
    EchoParams p;
    // The untyped record is copied out bytewise, so it needs no particular alignment but must hold
    // a whole EchoParams.
    std::memcpy(&p, record, sizeof p);
    wet_.setTarget(p.fWetDryMix / 100.0);
    feedback_.setTarget(p.fFeedback / 100.0);
    crossFeed_.setTarget(p.lPanDelay != 0 ? 1.0 : 0.0);
    taps_[0].setAge(tapAgeFor(p.fLeftDelay));
    taps_[1].setAge(tapAgeFor(p.fRightDelay));
    // Until the first process() call there is no sound to click, so settings apply at once;
    // afterwards they glide or crossfade.
    if (!primed_) snapControls();
}

void Echo::snapControls() noexcept {
    wet_.snap();
    feedback_.snap();
    crossFeed_.snap();
    for (CrossfadeTap& tap : taps_) tap.snapTo(tap.targetAge());
}

void Echo::reset() noexcept {
    for (DelayLine& line : lines_) line.clear();
    snapControls();
    primed_ = false;
}

void Echo::process(float* io, std::size_t frames) noexcept {
    DenormalGuard guard;
    primed_ = true;
    std::size_t f = 0;
    // No target changes during this call, so once steady() holds it holds for the remaining
    // frames. If the glide outlasts the buffer, processSteady gets zero frames.
    for (; f < frames && !steady(); ++f) processFrame(io + 2 * f);
    processSteady(io + 2 * f, frames - f);
}

bool Echo::steady() const noexcept {
    return wet_.settled() && feedback_.settled() && crossFeed_.settled() && taps_[0].steady() &&
           taps_[1].steady();
}

void Echo::processFrame(float* frame) noexcept {
    const double wet = wet_.next();
    const auto feedback = static_cast<float>(feedback_.next());
    const auto cross = static_cast<float>(crossFeed_.next());
    // Both echoes are read before either push, because a push shifts that line's ages and each
    // channel may need the other's echo.
    const float echoes[2] = {taps_[0].read(lines_[0]), taps_[1].read(lines_[1])};
    for (int ch = 0; ch < 2; ++ch) {
        const float returned = echoes[ch] + cross * (echoes[1 - ch] - echoes[ch]);
        // Must precede the mix below, which overwrites the dry input in frame[ch].
        lines_[ch].push(softLimit(frame[ch] + feedback * returned));
        // The mix uses the channel's own echo; crossing only affects what is stored. With full
        // cross-feed and delays of 100 ms left and 200 ms right, a left click returns left at 100
        // ms, right at 300 and left at 400.
        frame[ch] = static_cast<float>(frame[ch] * (1.0 - wet) + echoes[ch] * wet);
    }
}

// Settled controls and taps: the same arithmetic as processFrame, with the per-frame glide and
// fade bookkeeping lifted out of the loop (most of the time, that is all the echo does).
void Echo::processSteady(float* io, std::size_t frames) noexcept {
    const double wet = wet_.value();
    const double dry = 1.0 - wet;
    const auto feedback = static_cast<float>(feedback_.value());
    const auto cross = static_cast<float>(crossFeed_.value());
    // Steady taps keep their ages, so these are fetched once for the whole run.
    const std::size_t ages[2] = {taps_[0].currentAge(), taps_[1].currentAge()};
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = io + 2 * f;
        const float echoes[2] = {lines_[0].at(ages[0]), lines_[1].at(ages[1])};
        for (int ch = 0; ch < 2; ++ch) {
            const float returned = echoes[ch] + cross * (echoes[1 - ch] - echoes[ch]);
            lines_[ch].push(softLimit(frame[ch] + feedback * returned));
            frame[ch] = static_cast<float>(frame[ch] * dry + echoes[ch] * wet);
        }
    }
}

}  // namespace nebrik::audio::fx
