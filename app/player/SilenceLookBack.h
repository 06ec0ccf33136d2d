// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The silence test while the analyser rests (its window out of sight): now and then it looks
// back over the sound heard since its last look and tests it as the analyser's 35 ms tick would
// have, one spectrum of the 2048 samples heard before each 35 ms step, in order. So the silence
// rule holds to the frame while the GUI thread wakes only for the countdown's 250 ms tick.
// Sound no longer held (a look more than half a second late) counts as sound: silence is never
// assumed. While nothing plays nothing counts as silence, as on screen. GUI thread only.
#include <array>
#include <cstdint>

#include "audio/AudioLibrary.h"

namespace nebrik {

class PlaybackController;
class SongTimer;

class SilenceLookBack {
public:
    static constexpr int kStepMs = 35;  // the analyser's tick

    SilenceLookBack(audio::AudioLibrary& audio, const PlaybackController& controller,
                    SongTimer& songTimer);

    // Looks back from now on: the first step is one step from the sound heard now.
    void start();
    void stop() { running_ = false; }
    bool isRunning() const { return running_; }
    // Tests each step heard since the last look; returns how many were tested.
    int look();

private:
    // Steps as half frames: 35 ms is 1543.5 frames.
    static constexpr std::uint64_t kStepHalfFrames =
        std::uint64_t{audio::kSampleRate} * 2 * kStepMs / 1000;

    void testStepEndingAt(std::uint64_t endFrame);

    audio::AudioLibrary& audio_;
    const PlaybackController& controller_;
    SongTimer& songTimer_;
    bool running_ = false;
    std::uint64_t nextStepHalfFrames_ = 0;
    // The library's magnitudes and one spare value, as the analyser's buffer.
    std::array<float, audio::kFftMagnitudes + 1> spectrum_{};
};

}  // namespace nebrik
