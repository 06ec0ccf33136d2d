// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/player/SilenceLookBack.h"

#include <span>

#include "playback/PlaybackController.h"
#include "playback/SongTimer.h"

namespace nebrik {

SilenceLookBack::SilenceLookBack(audio::AudioLibrary& audio, const PlaybackController& controller,
                                 SongTimer& songTimer)
    : audio_(audio), controller_(controller), songTimer_(songTimer) {}

void SilenceLookBack::start() {
    running_ = true;
    nextStepHalfFrames_ = 2 * audio_.heardFramePosition() + kStepHalfFrames;
}

int SilenceLookBack::look() {
    if (!running_) return 0;
    const std::uint64_t heard = audio_.heardFramePosition();
    if (!controller_.soundRunning()) {
        // Stopped or paused, every step reads as a step with nothing playing: none is silent.
        spectrum_.fill(0.0f);
        songTimer_.testSpectrumForSilence(spectrum_, false);
        nextStepHalfFrames_ = 2 * heard + kStepHalfFrames;
        return 1;
    }
    // Steps older than the sound held are taken for sound, once, and the look goes on from the
    // oldest step still held.
    const std::uint64_t held = audio::AudioLibrary::kHeardHistoryFrames;
    const std::uint64_t oldest = heard > held ? heard - held : 0;
    int tested = 0;
    if (nextStepHalfFrames_ < 2 * oldest) {
        songTimer_.frameTakenForSound();
        nextStepHalfFrames_ = 2 * oldest;
        ++tested;
    }
    for (; nextStepHalfFrames_ <= 2 * heard; nextStepHalfFrames_ += kStepHalfFrames, ++tested)
        testStepEndingAt(nextStepHalfFrames_ / 2);
    return tested;
}

// As the analyser's tick: a stream that does not play reads as zeros; so does one the library
// cannot read, unless its sound is no longer held, which counts as sound.
void SilenceLookBack::testStepEndingAt(std::uint64_t endFrame) {
    const audio::StreamHandle stream = controller_.StreamHandle();
    if (audio_.channelIsActive(stream) != audio::ChannelState::Playing) {
        spectrum_.fill(0.0f);
    } else if (!audio_.channelGetFFT2048At(stream, endFrame, spectrum_.data())) {
        songTimer_.frameTakenForSound();
        return;
    }
    songTimer_.testSpectrumForSilence(std::span(spectrum_), true);
}

}  // namespace nebrik
