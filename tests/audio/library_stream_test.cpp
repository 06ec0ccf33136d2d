// SPDX-License-Identifier: GPL-3.0-or-later
// Streams through the library without a device: pulling, stop and start, flushing, volume,
// freeing of replaced streams, handle rules.
#include <set>

#include "audio/Mixer.h"
#include "audio/audio_support.h"

namespace nebrik::test::audio_lib {
namespace {

// Drives the audio library through render(), which hands back the mixed samples, and compares them
// with sources whose sample at any frame number can be worked out. Each source also counts the
// frames pulled from it, so a test can tell what was heard from what was pulled ahead and still
// waits in the ring. A stream that was playing when stop() came has to be played again after
// start(). The handle and lifetime tests build their own library because init() and free() are
// part of what they check.
constexpr std::size_t kRingFrames = 2048;  // AudioLibrary::Options default
constexpr std::size_t kBlockFrames = audio::Mixer::kBlockFrames;

using Mix = DeviceFreeLibrary;

// The samples are interleaved, so frame i sits at 2 * i (left) and 2 * i + 1 (right), and out[0]
// has to be stream frame firstFrame. A failed ASSERT leaves only this helper; the calling test
// runs on. An empty buffer passes unchecked.
void expectRampFrom(const Pcm& out, std::uint64_t firstFrame) {
    for (std::size_t i = 0; i < out.size() / 2; ++i) {
        const Frame f = rampFrame(firstFrame + i);
        ASSERT_EQ(out[2 * i], f.first) << "frame " << i;
        ASSERT_EQ(out[2 * i + 1], f.second) << "frame " << i;
    }
}

TEST_F(Mix, DeliversTheStreamUnchangedAndInOrderWhateverTheRenderSizes) {
    Source source(rampFrame);
    const StreamHandle stream = play(source);
    EXPECT_EQ(library.channelIsActive(stream), ChannelState::Playing);

    std::uint64_t delivered = 0;
    // The running totals are 1, 1024, 2048, 3073, 3406, 7502, 7509 and 17509, so the calls begin
    // at varied offsets. 4096 and 10000 exceed the ring of 2048 frames, so it must be refilled
    // within a single call.
    for (std::size_t frames : {1, 1023, 1024, 1025, 333, 4096, 7, 10000}) {
        const Pcm out = render(library, frames);
        expectRampFrom(out, delivered);
        delivered += frames;
        // The producer works ahead by at most the ring and never behind what was delivered.
        EXPECT_GE(source.framesPulled.load(), delivered);
        EXPECT_LE(source.framesPulled.load(), delivered + kRingFrames);
    }
    EXPECT_EQ(library.usage().underruns, 0u);
}

TEST_F(Mix, ShortAnswersArePaddedWithSilenceAndTheStreamGoesOn) {
    Source source(rampFrame);
    // The limit is in bytes and lets one answer carry 100 frames, fewer than a block.
    source.maxAnswerBytes = 100 * audio::kBytesPerFrame;
    play(source);
    const Pcm out = render(library, 4 * kBlockFrames);
    for (std::size_t block = 0; block < 4; ++block) {
        for (std::size_t i = 0; i < kBlockFrames; ++i) {
            const std::size_t at = 2 * (block * kBlockFrames + i);
            // Each block takes one answer: block 2 starts with stream frames 200 to 299 and is
            // silent from its frame 100 on. The padding uses up no stream frames, so the next
            // block goes on at 300.
            const Frame expected = i < 100 ? rampFrame(block * 100 + i) : Frame{0, 0};
            ASSERT_EQ(out[at], expected.first) << "block " << block << " frame " << i;
            ASSERT_EQ(out[at + 1], expected.second) << "block " << block << " frame " << i;
        }
    }
}

TEST_F(Mix, NothingIsPulledOrHeardWhileTheOutputIsStopped) {
    // Stopping before the stream is played leaves the ring nothing to hold, so the pull count must
    // stay at exactly zero.
    library.stop();
    Source source(rampFrame);
    play(source);
    EXPECT_TRUE(isSilent(render(library, 4096)));
    EXPECT_EQ(source.framesPulled.load(), 0u);

    ASSERT_TRUE(library.start());
    // No second streamPlay() is needed here: a stream played while the output is stopped waits and
    // begins at its frame 0.
    expectRampFrom(render(library, 512), 0);
}

// A pause holds what was mixed: after it the stream goes on with the very next frame, as if the
// pause had not been; stop() and start() end a pause, and a pause without output does nothing.
TEST_F(Mix, APauseHoldsTheSoundAndResumeGoesOnWithTheNextFrame) {
    Source source(rampFrame);
    const StreamHandle stream = play(source);
    expectRampFrom(render(library, 3000), 0);
    const std::uint64_t pulledAtPause = source.framesPulled.load();

    library.pause();
    EXPECT_TRUE(library.isPaused());
    EXPECT_EQ(library.channelIsActive(stream), ChannelState::Playing);
    // 4096 frames are twice the ring, so a mix that still ran would show up as sound or as a
    // higher pull count.
    EXPECT_TRUE(isSilent(render(library, 4096)));
    EXPECT_EQ(source.framesPulled.load(), pulledAtPause);

    library.resume();
    EXPECT_FALSE(library.isPaused());
    // The sound goes on at 3000, the first frame not yet heard, and not at pulledAtPause: unlike
    // stop(), a pause keeps the queued frames.
    expectRampFrom(render(library, 5000), 3000);

    library.pause();
    library.stop();
    EXPECT_FALSE(library.isPaused());
    ASSERT_TRUE(library.start());
    // The output is stopped again so that the pause() below meets a library with nothing running.
    library.stop();
    library.pause();  // nothing runs: nothing to hold
    EXPECT_FALSE(library.isPaused());
}

TEST_F(Mix, StopEmptiesTheRingAtOnceAndPullsNothingMore) {
    Source source(rampFrame);
    const StreamHandle stream = play(source);
    render(library, 3000);
    const std::uint64_t pulledAtStop = source.framesPulled.load();
    // With an empty queue pulledAtStop would be 3000, and dropping the queue could not be told
    // from playing it later.
    ASSERT_GT(pulledAtStop, 3000u);  // sound was queued beyond what was heard

    library.stop();
    // stop() changes the state of the channel too, not just the output, which is why the stream is
    // played again after start() below.
    EXPECT_EQ(library.channelIsActive(stream), ChannelState::Stopped);
    EXPECT_TRUE(isSilent(render(library, 4096)));
    EXPECT_EQ(source.framesPulled.load(), pulledAtStop);

    // Playing again continues the stream from what it delivers next: the queued frames
    // 3000..pulledAtStop were dropped, not heard late.
    ASSERT_TRUE(library.start());
    ASSERT_TRUE(library.streamPlay(stream, false));
    expectRampFrom(render(library, 1000), pulledAtStop);
}

TEST_F(Mix, PlayingAnotherStreamStopsTheFirstAndFlushDecidesWhetherQueuedSoundIsHeard) {
    for (const bool flush : {false, true}) {
        SCOPED_TRACE(flush ? "flush" : "no flush");
        Source first(rampFrame);
        Source second(constantSource(-777));
        const StreamHandle a = play(first);
        render(library, 1000);
        // 1000 frames were heard and the rest wait in the ring. That is at most 2048, so the 4096
        // frames rendered below always reach the second stream.
        const std::uint64_t queued = first.framesPulled.load() - 1000;

        const StreamHandle b = library.streamCreate(&Source::proc, &second);
        ASSERT_TRUE(library.streamPlay(b, flush));
        // The state changes with the call, even without a flush, when queued frames of the first
        // stream are still to be heard.
        EXPECT_EQ(library.channelIsActive(a), ChannelState::Stopped);
        EXPECT_EQ(library.channelIsActive(b), ChannelState::Playing);

        const Pcm out = render(library, 4096);
        // Counted in frames, while out is indexed in samples, hence the factor 2 below. With 500
        // frames queued and no flush, out[0] to out[999] belong to the first stream and out[1000]
        // is the first -777.
        const std::size_t firstOfSecond = flush ? 0 : queued;
        if (!flush) expectRampFrom(Pcm(out.begin(), out.begin() + 2 * queued), 1000);
        for (std::size_t i = 2 * firstOfSecond; i < out.size(); ++i) ASSERT_EQ(out[i], -777) << i;
        // Both sources end with this pass and the streams were given only their addresses, so
        // pulling has to stop first. Stopping also empties the ring for the next pass.
        library.stop();
        ASSERT_TRUE(library.start());
    }
}

// Runs one check per level. Each run gets a fresh fixture, so no level starts from the volume
// another one left.
class Volume : public DeviceFreeLibrary, public ::testing::WithParamInterface<int> {};

TEST_P(Volume, ScalesEverySampleLinearly) {
    const int volume = GetParam();
    ASSERT_TRUE(library.setVolume(volume));
    EXPECT_EQ(library.volume(), volume);
    // Samples over the whole 16-bit range, both signs.
    Source source([](std::uint64_t n) {
        // 2731 is odd, so the product modulo 65536 takes every 16-bit value once before it
        // repeats. Frame 0 gives -32768 on the left and 16384 on the right, frame 1 gives -30037
        // and 15018. The right side is halved because 32768, the negative of -32768, does not fit
        // 16 bits.
        const auto s =
            static_cast<std::int16_t>(static_cast<std::int32_t>((n * 2731) % 65536) - 32768);
        return Frame{s, static_cast<std::int16_t>(-(s / 2))};
    });
    play(source);
    render(library, audio::Mixer::kVolumeRampFrames);  // let the change glide in
    const Pcm out = render(library, 8192);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The render above used up the first kVolumeRampFrames frames, so sample i of this buffer
        // belongs to that frame number plus i / 2.
        const Frame f = source.sample(audio::Mixer::kVolumeRampFrames + i / 2);
        const double input = (i % 2 == 0) ? f.first : f.second;
        const double expected = input * volume / 100.0;
        // Silence and full volume must be exact. In between, rounding may go either way: 101 at
        // volume 33 is 33.33, and both 33 and 34 pass.
        if (volume == 0 || volume == 100) {
            ASSERT_EQ(out[i], expected) << "sample " << i;
        } else {
            ASSERT_NEAR(out[i], expected, 1.0) << "sample " << i;
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Levels, Volume, ::testing::Values(0, 1, 33, 50, 99, 100));

TEST_F(Mix, VolumeOutsideItsRangeIsRefusedAndTheOldOneStays) {
    EXPECT_EQ(library.volume(), 100);
    // 40 differs from the initial 100, so a refused call that fell back to the default would be
    // noticed.
    ASSERT_TRUE(library.setVolume(40));
    for (int bad : {-1, 101, 1000}) {
        EXPECT_FALSE(library.setVolume(bad)) << bad;
        EXPECT_EQ(library.volume(), 40);
    }
}

TEST_F(Mix, VolumeChangesGlideInsteadOfJumping) {
    // With a constant input, a difference between neighbouring frames can come only from the
    // changing volume.
    Source source(constantSource(20000));
    play(source);
    render(library, 1024);
    ASSERT_TRUE(library.setVolume(0));
    const Pcm out = render(library, 1024);
    const std::size_t ramp = audio::Mixer::kVolumeRampFrames;
    for (std::size_t i = 1; i < ramp; ++i) {
        const int step = out[2 * (i - 1)] - out[2 * i];
        ASSERT_GE(step, 0) << "frame " << i;
        // An even glide from 20000 to 0 takes 20000 / ramp per frame, and the 1 allows for
        // rounding. A jump would exceed this bound, and a rise would fail the check before it.
        ASSERT_LE(step, 20000 / static_cast<int>(ramp) + 1) << "frame " << i;
    }
    // Once the ramp is over the output has to be exactly zero in both channels, not merely quiet.
    EXPECT_TRUE(isSilent(Pcm(out.begin() + 2 * ramp, out.end())));
}

TEST_F(Mix, ReplacedStreamsAndTheirEffectsAreFreed) {
    Source source(rampFrame);
    std::vector<StreamHandle> streams;
    std::vector<EffectHandle> echoes;
    for (int song = 0; song < 200; ++song) {
        const StreamHandle stream = library.streamCreate(&Source::proc, &source);
        ASSERT_NE(stream, 0u);
        const EffectHandle echo = library.channelSetFX(stream, EffectType::Echo);
        ASSERT_NE(echo, 0u) << library.lastError();
        ASSERT_TRUE(library.streamPlay(stream, false));
        render(library, 300);
        // Songs 0, 3, 6 and so on end with a stop, so the next stream replaces a stopped one
        // instead of a playing one.
        if (song % 3 == 0) {
            library.stop();
            ASSERT_TRUE(library.start());
        }
        streams.push_back(stream);
        echoes.push_back(echo);

        const AudioLibrary::Usage usage = library.usage();
        // Two covers the playing stream and the one it replaced. If nothing were freed, the third
        // song would already bring the count to three.
        ASSERT_LE(usage.streams, 2u);
        ASSERT_LE(usage.effects, 2u);
        ASSERT_EQ(usage.retiredPending, 0u);
        if (song >= 1) {
            EXPECT_EQ(library.channelIsActive(streams[song - 1]), ChannelState::Stopped);
        }
        if (song >= 2) {  // stopped when the previous one played, freed when this one came
            audio::EchoParams params;
            EXPECT_FALSE(library.fxGetParameters(echoes[song - 2], &params));
            EXPECT_FALSE(library.streamPlay(streams[song - 2], false));
        }
    }
}

TEST(AudioLibraryHandles, AreNeverZeroNeverReusedAndZeroMeansFailure) {
    Source source(rampFrame);
    // The set outlives both libraries, so a handle from the second run may not repeat one from the
    // first. Streams and effects share it as well, so their numbers must not overlap either.
    std::set<std::uint32_t> seen;
    for (int run = 0; run < 2; ++run) {
        AudioLibrary library;
        EXPECT_EQ(library.streamCreate(&Source::proc, &source), 0u) << "before init";
        EXPECT_FALSE(library.lastError().empty());
        ASSERT_TRUE(library.init(deviceFree()));
        // The refused second init() must leave the first one in force, because the handles below
        // are created after it.
        EXPECT_FALSE(library.init(deviceFree())) << "second init";
        EXPECT_EQ(library.streamCreate(nullptr, &source), 0u);
        for (int i = 0; i < 20; ++i) {
            const StreamHandle stream = library.streamCreate(&Source::proc, &source);
            const EffectHandle fx = library.channelSetFX(stream, EffectType::Gargle);
            for (std::uint32_t handle : {stream, fx}) {
                ASSERT_NE(handle, 0u) << library.lastError();
                EXPECT_TRUE(seen.insert(handle).second) << "handle " << handle << " reused";
            }
        }
    }
}

TEST_F(Mix, UnknownHandlesAreRefusedWithoutSideEffects) {
    Source source(rampFrame);
    const StreamHandle stream = play(source);
    const StreamHandle other = library.streamCreate(&Source::proc, &source);
    const EffectHandle fx = library.channelSetFX(stream, EffectType::Gargle);
    ASSERT_NE(fx, 0u);
    // Lies above all the handles this test was given, so it names neither its streams nor its
    // effect.
    const StreamHandle unknown = std::max({stream, other, fx}) + 1000;
    float spectrum[1024];
    audio::GargleParams params;

    EXPECT_FALSE(library.streamPlay(0, false));
    EXPECT_FALSE(library.streamPlay(unknown, false));
    EXPECT_FALSE(library.streamPlay(fx, false)) << "an effect handle is not a stream";
    EXPECT_EQ(library.channelIsActive(unknown), ChannelState::Stopped);
    EXPECT_FALSE(library.channelGetFFT2048(unknown, spectrum));
    EXPECT_EQ(library.channelSetFX(0, EffectType::Echo), 0u);
    EXPECT_EQ(library.channelSetFX(unknown, EffectType::Echo), 0u);
    // A cast can produce a value that names no effect, so the library has to check the type and
    // answer 0.
    EXPECT_EQ(library.channelSetFX(stream, static_cast<EffectType>(6)), 0u);
    EXPECT_EQ(library.channelSetFX(stream, static_cast<EffectType>(-1)), 0u);
    EXPECT_FALSE(library.channelRemoveFX(stream, 0));
    EXPECT_FALSE(library.channelRemoveFX(other, fx)) << "the effect is on another stream";
    EXPECT_FALSE(library.fxGetParameters(stream, &params)) << "a stream handle is not an effect";
    EXPECT_FALSE(library.fxSetParameters(unknown, &params));

    // The refused calls must have changed nothing: the stream still plays and its one effect is
    // still there. That effect can then be removed exactly once, after which its handle is refused
    // like an unknown one.
    EXPECT_EQ(library.channelIsActive(stream), ChannelState::Playing);
    EXPECT_EQ(library.usage().effects, 1u);
    EXPECT_TRUE(library.fxGetParameters(fx, &params));
    EXPECT_TRUE(library.channelRemoveFX(stream, fx));
    EXPECT_FALSE(library.channelRemoveFX(stream, fx)) << "removed twice";
    EXPECT_FALSE(library.fxGetParameters(fx, &params));
    EXPECT_FALSE(library.fxSetParameters(fx, &params));
}

TEST_F(Mix, AStreamHoldsAtMostSixteenEffects) {
    Source source(rampFrame);
    const StreamHandle stream = play(source);
    // Effects of the same type count separately, so sixteen of one kind fill the stream and the
    // next is refused with 0 and an error text.
    for (int i = 0; i < 16; ++i) ASSERT_NE(library.channelSetFX(stream, EffectType::Gargle), 0u);
    EXPECT_EQ(library.channelSetFX(stream, EffectType::Gargle), 0u);
    EXPECT_FALSE(library.lastError().empty());
}

TEST(AudioLibraryLifetime, FreeReleasesEverythingAndTheLibraryCanStartAgain) {
    AudioLibrary library;
    Source source(rampFrame);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(library.init(deviceFree()));
        ASSERT_TRUE(library.start());
        const StreamHandle stream = library.streamCreate(&Source::proc, &source);
        ASSERT_NE(library.channelSetFX(stream, EffectType::Reverb), 0u);
        ASSERT_TRUE(library.streamPlay(stream, false));
        EXPECT_FALSE(isSilent(render(library, 2000)));
        // The stream is still playing here: free() needs no stop() before it.
        library.free();
        EXPECT_FALSE(library.isInitialised());
        EXPECT_EQ(library.usage().streams, 0u);
        EXPECT_EQ(library.channelIsActive(stream), ChannelState::Stopped);
        std::int16_t out[8];
        // The buffer has room for 4 stereo frames, and after free() none of them may be reported
        // as rendered.
        EXPECT_EQ(library.renderMix(out, 4), 0u);
    }
}

}  // namespace
}  // namespace nebrik::test::audio_lib
