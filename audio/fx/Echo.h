// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Echo: separate left and right delays with feedback; in pan mode each repeat crosses to the
// other channel (ping-pong), so successive echoes alternate sides and delays.
// Created off the audio path; setParameters/process/reset run on the mixing thread.
#include <array>

#include "audio/EffectParams.h"
#include "audio/fx/DelayLine.h"
#include "audio/fx/EffectProcessor.h"
#include "audio/fx/Smoother.h"

namespace nebrik::audio::fx {

class Echo final : public EffectProcessor {
public:
    static constexpr float kMaxDelayMs = 2000.0f;

    Echo();
    void setParameters(const void* record) noexcept override;
    void process(float* interleavedStereo, std::size_t frames) noexcept override;
    void reset() noexcept override;

private:
    void snapControls() noexcept;
    bool steady() const noexcept;
    void processFrame(float* frame) noexcept;
    void processSteady(float* io, std::size_t frames) noexcept;

    std::array<DelayLine, 2> lines_;
    std::array<CrossfadeTap, 2> taps_;
    Smoother wet_{20.0f};
    Smoother feedback_{20.0f};
    Smoother crossFeed_{20.0f};  // 0 each line feeds itself .. 1 each feeds the other
    bool primed_ = false;
};

}  // namespace nebrik::audio::fx
