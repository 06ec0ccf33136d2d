// SPDX-License-Identifier: GPL-3.0-or-later
// The silence test of a window out of sight, which looks back over the sound heard now and then:
// over the real decoder and audio library (no device; the test moves the heard sound on), against
// the analyser's own 35 ms test of the same sound.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/player/SilenceLookBack.h"
#include "decoder/SapLibrary.h"
#include "playback/PlaybackController.h"
#include "playback/SongTimer.h"
#include "playback/StoredOptions.h"
#include "support/TestPaths.h"

namespace nebrik {
namespace {

constexpr std::uint64_t kTitleTickFrames = 44100 / 4;
constexpr std::uint64_t kStepHalfFrames = 3087;  // 35 ms at 44100 Hz, in half frames

// A player's sound path and song timer, silence detection on, playing the tune that holds a
// tone for 2 s and then falls silent.
struct Rig {
    Rig() {
        EXPECT_TRUE(audio.init(audio::AudioLibrary::Options{.openDevice = false}));
        EXPECT_TRUE(sap.LoadSapLibrary());
        options.setSilenceDetection(true);
        QObject::connect(&controller, &PlaybackController::songChanged, [this](SongChange change) {
            songTimer.follow(controller.song(), change);
        });
        controller.LoadSong(QByteArray::fromStdString(test::tunePath("shortsilent.sap").string()));
        controller.StartBClick();
        EXPECT_TRUE(controller.Playing());
        startFrame = audio.heardFramePosition();
    }
    // The sound heard moves on to `frame`.
    void hearUntil(std::uint64_t frame) {
        std::vector<std::int16_t> pcm;
        const std::uint64_t now = audio.heardFramePosition();
        if (frame <= now) return;
        pcm.resize(2 * (frame - now));
        ASSERT_EQ(audio.renderMix(pcm.data(), frame - now), frame - now);
    }
    // The title's tick: the countdown; the tick of the first move on is kept.
    void titleTick(int tick) {
        songTimer.marqueeTick(controller.Playing());
        if (movedOn > 0 && !firstMoveOnTick) firstMoveOnTick = tick;
    }

    audio::AudioLibrary audio;
    SapLibrary sap;
    StoredOptions options;
    int movedOn = 0;
    std::optional<int> firstMoveOnTick;
    SongTimer songTimer{options, [this] { return ++movedOn, false; }};
    PlaybackController controller{sap, audio};
    std::uint64_t startFrame = 0;
};

// Each frame the analyser would have tested on screen, every 35 ms, is tested the same out of
// sight, though the test looks only on the title's 250 ms ticks: the same frames count as silent
// and the player moves on at the same tick, 1 to 1¼ s after the tone ends.
TEST(SilenceLookBackTest, LooksBackOverTheSameFramesTheAnalyserWouldHaveTested) {
    constexpr int kTicks = 20;  // 5 s
    std::vector<int> seen;      // silent frames counted at each title tick
    std::vector<int> seenLookingBack;

    Rig onScreen;
    std::array<float, audio::kFftMagnitudes + 1> fft{};
    std::uint64_t stepHalfFrames = 2 * onScreen.startFrame + kStepHalfFrames;
    for (int tick = 1; tick <= kTicks; ++tick) {
        const std::uint64_t tickFrame = onScreen.startFrame + tick * kTitleTickFrames;
        for (; stepHalfFrames <= 2 * tickFrame; stepHalfFrames += kStepHalfFrames) {
            onScreen.hearUntil(stepHalfFrames / 2);
            ASSERT_TRUE(
                onScreen.audio.channelGetFFT2048(onScreen.controller.StreamHandle(), fft.data()));
            onScreen.songTimer.testSpectrumForSilence(fft, onScreen.controller.Playing());
        }
        onScreen.hearUntil(tickFrame);
        onScreen.titleTick(tick);
        seen.push_back(onScreen.songTimer.SilenceCount());
    }

    Rig outOfSight;
    SilenceLookBack lookBack(outOfSight.audio, outOfSight.controller, outOfSight.songTimer);
    lookBack.start();
    int tested = 0;
    for (int tick = 1; tick <= kTicks; ++tick) {
        outOfSight.hearUntil(outOfSight.startFrame + tick * kTitleTickFrames);
        tested += lookBack.look();
        outOfSight.titleTick(tick);
        seenLookingBack.push_back(outOfSight.songTimer.SilenceCount());
    }

    EXPECT_EQ(tested, int(2 * kTicks * kTitleTickFrames / kStepHalfFrames));
    EXPECT_EQ(seenLookingBack, seen);
    ASSERT_TRUE(onScreen.firstMoveOnTick.has_value()) << "the silence after the tone moves on";
    EXPECT_EQ(outOfSight.firstMoveOnTick, onScreen.firstMoveOnTick);
    // The tone ends at tick 8 (2 s); the countdown takes 1 to 1¼ s from the last frame with sound.
    EXPECT_GE(*onScreen.firstMoveOnTick, 12);
    EXPECT_LE(*onScreen.firstMoveOnTick, 14);
}

// A look so late that part of the sound is no longer held takes that part for sound: the
// countdown starts anew rather than run out over sound never tested. The part still held is
// tested as ever. Stopped, nothing counts as silence.
TEST(SilenceLookBackTest, SoundNoLongerHeldIsTakenForSound) {
    Rig rig;
    SilenceLookBack lookBack(rig.audio, rig.controller, rig.songTimer);
    lookBack.start();
    int tick = 1;
    for (; tick <= 11; ++tick) {  // 2¾ s: the tone has ended, its silence counts down
        rig.hearUntil(rig.startFrame + tick * kTitleTickFrames);
        lookBack.look();
        rig.titleTick(tick);
    }
    ASSERT_GT(rig.songTimer.SilenceCount(), 0);
    ASSERT_LT(rig.songTimer.SilenceCountdown(), SongTimer::kSilenceCountdownStart);
    const int silentBefore = rig.songTimer.SilenceCount();

    rig.hearUntil(rig.audio.heardFramePosition() + 2 * audio::AudioLibrary::kHeardHistoryFrames);
    const int tested = lookBack.look();
    EXPECT_EQ(rig.songTimer.SilenceCountdown(), SongTimer::kSilenceCountdownStart);
    const int held = int(2 * audio::AudioLibrary::kHeardHistoryFrames / kStepHalfFrames);
    EXPECT_GE(tested, held);
    EXPECT_LE(tested, held + 2);
    EXPECT_GE(rig.songTimer.SilenceCount(), silentBefore + held - 1) << "what is held is tested";

    rig.titleTick(++tick);
    rig.controller.StopBClick();
    EXPECT_EQ(lookBack.look(), 1);
    EXPECT_EQ(rig.songTimer.SilenceCountdown(), SongTimer::kSilenceCountdownStart);
    EXPECT_EQ(rig.movedOn, 0);
}

}  // namespace
}  // namespace nebrik
