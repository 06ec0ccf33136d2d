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
    std::memcpy(&p, record, sizeof p);
    wet_.setTarget(p.fWetDryMix / 100.0);
    feedback_.setTarget(p.fFeedback / 100.0);
    crossFeed_.setTarget(p.lPanDelay != 0 ? 1.0 : 0.0);
    taps_[0].setAge(tapAgeFor(p.fLeftDelay));
    taps_[1].setAge(tapAgeFor(p.fRightDelay));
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
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = io + 2 * f;
        const double wet = wet_.next();
        const auto feedback = static_cast<float>(feedback_.next());
        const auto cross = static_cast<float>(crossFeed_.next());
        const float echoes[2] = {taps_[0].read(lines_[0]), taps_[1].read(lines_[1])};
        for (int ch = 0; ch < 2; ++ch) {
            const float returned = echoes[ch] + cross * (echoes[1 - ch] - echoes[ch]);
            lines_[ch].push(softLimit(frame[ch] + feedback * returned));
            frame[ch] = static_cast<float>(frame[ch] * (1.0 - wet) + echoes[ch] * wet);
        }
    }
}

}  // namespace nebrik::audio::fx
