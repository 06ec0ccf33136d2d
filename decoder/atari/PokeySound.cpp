// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder/atari/PokeySound.h"

#include <algorithm>

namespace nebrik::atari {

namespace {

constexpr std::uint8_t kCovoxSilence = 128;

}  // namespace

PokeySound::PokeySound(double clockHz, int sampleRateHz, bool stereo, int maxBlockFrames)
    : clockHz_(clockHz),
      sampleRate_(sampleRateHz),
      stereo_(stereo),
      output_(clockHz, sampleRateHz, maxBlockFrames > 0 ? maxBlockFrames : sampleRateHz),
      covoxStep_(PokeyMixing::levels()[15] / 256.0f),
      speakerLevel_(PokeyMixing::levels()[8]) {
    // In mono the first chip feeds both sides. The second is still connected and reset, but chip()
    // never selects it and render() never advances it.
    chips_[0].connect(&output_, stereo ? PokeyBandLimiter::kLeft : PokeyBandLimiter::kBoth);
    chips_[1].connect(&output_, PokeyBandLimiter::kRight);
    // The chips must be connected before this, because their reset expects an output to be set.
    reset(0);
}

void PokeySound::reset(std::int64_t cycle) {
    output_.reset(cycle);
    for (auto& c : chips_) c.reset(cycle);
    covox_.fill(kCovoxSilence);
    // The line rests high, so the first low write steps the level down and the next high write
    // brings it back.
    speakerHigh_ = true;
}

void PokeySound::pokeyWrite(std::int64_t cycle, int chipIndex, std::uint8_t reg,
                            std::uint8_t value) {
    chip(chipIndex).write(cycle, reg, value);
}

std::uint8_t PokeySound::pokeyRandom(std::int64_t cycle, int chipIndex) {
    return chip(chipIndex).random(cycle);
}

void PokeySound::covoxWrite(std::int64_t cycle, int dac, std::uint8_t value) {
    if (dac < 0 || dac > 3) return;
    auto& current = covox_[static_cast<std::size_t>(dac)];
    // The output takes level changes, not levels, so a repeated value has nothing to add.
    if (value == current) return;
    // The subtraction is done in int, so a falling value gives a negative step. From 128 to 255
    // the step is 127 * 0.6135 / 256, about 0.304.
    const float delta = static_cast<float>(value - current) * covoxStep_;
    current = value;
    const bool left = dac == 0 || dac == 3;
    output_.addStep(cycle, left ? PokeyBandLimiter::kLeft : PokeyBandLimiter::kRight, delta);
}

void PokeySound::consolSpeaker(std::int64_t cycle, bool high) {
    if (high == speakerHigh_) return;
    speakerHigh_ = high;
    output_.addStep(cycle, PokeyBandLimiter::kBoth, high ? speakerLevel_ : -speakerLevel_);
}

int PokeySound::render(std::int64_t untilCycle, std::int16_t* stereoOut, int maxFrames) {
    // Chips run first so that their steps up to untilCycle are in the output before frames are
    // read.
    chips_[0].advance(untilCycle);
    if (stereo_) chips_[1].advance(untilCycle);
    // A negative maxFrames counts as zero.
    const int frames = std::min(output_.framesReady(untilCycle), std::max(maxFrames, 0));
    output_.read(stereoOut, frames);
    return frames;
}

}  // namespace nebrik::atari
