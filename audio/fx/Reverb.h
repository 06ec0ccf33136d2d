// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reverb: input diffusion (series all-passes per channel) into an 8-line feedback delay network
// with an orthogonal (Hadamard) mixing matrix. Each line's loop gain is set from the reverb time
// (g = 10^(-3 d / RT60)), and a first-order shelf in each loop makes high frequencies decay with
// fHighFreqRTRatio x the reverb time. Output = input gain x (dry + reverb mix x reverb).
// Created off the audio path; setParameters/process/reset run on the mixing thread.
#include <array>
#include <vector>

#include "audio/EffectParams.h"
#include "audio/fx/DelayLine.h"
#include "audio/fx/EffectProcessor.h"
#include "audio/fx/Smoother.h"

namespace nebrik::audio::fx {

class Reverb final : public EffectProcessor {
public:
    static constexpr std::size_t kLines = 8;
    static constexpr std::size_t kDiffusers = 4;  // per channel

    Reverb();
    void setParameters(const void* record) noexcept override;
    void process(float* interleavedStereo, std::size_t frames) noexcept override;
    void reset() noexcept override;

private:
    // The coefficients a reverb time and ratio set; they glide together after a change.
    struct Coefficients {
        std::array<float, kLines> loopGain{};   // broadband gain per pass, from the reverb time
        std::array<float, kLines> highShare{};  // high-band gain relative to it, from the ratio
        std::array<float, 2 * kDiffusers> diffuserGain{};
    };

    // Frames handled together once nothing glides; fewer than the shortest diffuser delay, so
    // that no diffuser reads within a chunk what that chunk writes.
    static constexpr std::size_t kChunkFrames = 128;
    using ChunkSamples = std::array<float, kChunkFrames>;

    bool settled() const noexcept;
    void glideCoefficients() noexcept;
    float diffuse(int channel, float x) noexcept;
    void processFrame(float* frame) noexcept;
    std::size_t framesBeforeAWrap() const noexcept;
    void processChunk(float* interleavedStereo, std::size_t frames) noexcept;
    void diffuseChunk(int channel, ChunkSamples& samples, std::size_t frames) noexcept;
    void runLoopsChunk(const std::array<ChunkSamples, 2>& fed, std::array<ChunkSamples, 2>& wet,
                       std::size_t frames) noexcept;
    void spreadToDueRows(const float* rows, std::size_t frames) noexcept;

    std::array<DelayLine, 2 * kDiffusers> diffuserLines_;
    // The eight loops as one ring of rows of kLines samples, each sample stored in the row of
    // the frame that will read it, so that a frame reads its loop outputs as one row.
    std::vector<float> loopRows_;
    std::size_t readRow_ = 0;
    std::array<float, kLines> previousIn_{};  // the loops' shelf filter state
    std::array<float, kLines> lowBand_{};
    Coefficients now_;
    Coefficients target_;
    std::size_t glideFramesLeft_ = 0;
    Smoother inputGain_{20.0f};
    Smoother reverbGain_{20.0f};
    bool primed_ = false;
};

}  // namespace nebrik::audio::fx
