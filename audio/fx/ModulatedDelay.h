// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine shared by the chorus and the flanger: per channel a delay line read at a delay
// that an LFO sweeps around a centre, with feedback and a wet/dry mix. Mixing thread only after
// construction (which reserves all memory).
#include <array>
#include <cstdint>

#include "audio/fx/DelayLine.h"
#include "audio/fx/Lfo.h"
#include "audio/fx/Smoother.h"

namespace nebrik::audio::fx {

struct ModulationSettings {
    float wetPercent;       // 0..100
    float depthPercent;     // 0..100: the sweep reaches centre * (1 +- depth)
    float feedbackPercent;  // -99..99; negative inverts the fed-back signal
    float frequencyHz;      // LFO rate, 0 holds the sweep still
    int waveform;           // 0 triangle, 1 sine
    float centreDelayMs;
    int phaseStep;  // 0..4: right LFO at -180, -90, 0, +90, +180 degrees from the left
};

class ModulatedDelay {
public:
    explicit ModulatedDelay(float maxCentreDelayMs);

    void apply(const ModulationSettings& settings) noexcept;
    void process(float* interleavedStereo, std::size_t frames) noexcept;
    void reset() noexcept;

private:
    // The shortest delay a cubic read before the push can serve (its newer neighbour must exist).
    static constexpr double kMinDelaySamples = 2.0;
    // Frames whose sweep is computed ahead in one go on the settled path.
    static constexpr std::size_t kSweepChunk = 32;

    // The settled sweep: centre + swing x (triangle blended towards sine), clamped.
    struct SweepChunk {
        float centre;
        float swing;
        float blend;  // 0 triangle .. 1 sine
        float maxDelay;
        void fill(std::array<float, kSweepChunk>& out, double phase,
                  double increment) const noexcept;
    };

    // Catmull-Rom reads of a chunk of frames as a whole age and the weights of its newer
    // neighbour, itself and its two older neighbours.
    struct CubicReads {
        std::array<std::int32_t, kSweepChunk> whole;
        std::array<float, kSweepChunk> newer, at, older, oldest;
        // By value: a copy cannot alias the arrays written, which keeps the loop vectorised.
        void fill(std::array<float, kSweepChunk> delays) noexcept;
    };

    void snapControls() noexcept;
    bool settled() const noexcept;
    void processFrame(float* frame) noexcept;
    void processSettled(float* interleavedStereo, std::size_t frames) noexcept;
    float delayChannel(int ch, float sample, double delay, float feedback, double wet) noexcept;
    double sweptDelaySamples(double centre, double swing, double shapeBlend,
                             double phase) const noexcept;

    std::array<DelayLine, 2> lines_;
    Lfo lfo_;
    // Glides of the delay and its sweep are slow enough that the pitch bend they cause while
    // moving stays within what the sweep itself does; gains glide quickly.
    Smoother wet_{20.0f};
    Smoother feedback_{20.0f};
    // The swing (centre x depth) glides as one amount, in step with the centre, so that a move
    // from a short deep sweep to a long shallow one never passes through a long deep one.
    Smoother centreSamples_{200.0f};
    Smoother swingSamples_{200.0f};
    Smoother sineBlend_{200.0f};    // 0 triangle .. 1 sine
    Smoother phaseOffset_{300.0f};  // right LFO ahead of the left, in cycles
    bool primed_ = false;           // false until audio has run: new settings apply without glide
};

}  // namespace nebrik::audio::fx
