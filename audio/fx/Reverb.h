#pragma once
// Reverb: input diffusion (series all-passes per channel) into an 8-line feedback delay network
// with an orthogonal (Hadamard) mixing matrix. Each line's loop gain is set from the reverb time
// (g = 10^(-3 d / RT60)), and a first-order shelf in each loop makes high frequencies decay with
// fHighFreqRTRatio x the reverb time. Output = input gain x (dry + reverb mix x reverb).
// Created off the audio path; setParameters/process/reset run on the mixing thread.
#include <array>

#include "audio/EffectParams.h"
#include "audio/fx/DelayLine.h"
#include "audio/fx/EffectProcessor.h"
#include "audio/fx/Smoother.h"

namespace nebrik::audio::fx {

class Reverb final : public EffectProcessor {
public:
    static constexpr std::size_t kLines = 8;

    Reverb();
    void setParameters(const void* record) noexcept override;
    void process(float* interleavedStereo, std::size_t frames) noexcept override;
    void reset() noexcept override;

private:
    static constexpr std::size_t kDiffusers = 4;

    // Schroeder all-pass: smears a transient into a dense burst without colouring its spectrum.
    // Its own ring never outlasts the reverb time (its gain follows it too).
    struct Diffuser {
        DelayLine line;
        std::size_t length;
        float gain = 0.0f;
        float gainTarget = 0.0f;
        float process(float x, float controlStep) noexcept;
    };
    // One loop of the network: its delay, and the absorption that sets its decay.
    struct Loop {
        DelayLine line;
        std::size_t length;
        float gain = 0.0f;  // broadband loop gain, from the reverb time
        float gainTarget = 0.0f;
        float highShare = 1.0f;  // high-band gain relative to `gain`, from the HF ratio
        float highShareTarget = 1.0f;
        float previousIn = 0.0f;
        float lowBand = 0.0f;
        float absorb(float x, float controlStep, float lowPole) noexcept;
    };

    void snapControls() noexcept;
    void processFrame(float* frame, float controlStep) noexcept;

    std::array<std::array<Diffuser, kDiffusers>, 2> diffusers_;
    std::array<Loop, kLines> loops_;
    Smoother inputGain_{20.0f};
    Smoother reverbGain_{20.0f};
    bool primed_ = false;
};

}  // namespace nebrik::audio::fx
