// SPDX-License-Identifier: GPL-3.0-or-later
// The library with a real SDL device (the "dummy" driver) and its own mixing thread.
#include <SDL.h>
#include <signal.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/audio_support.h"

namespace nebrik::test::audio_lib {
namespace {

using namespace std::chrono_literals;

// Waits (without asserting on time) until `done` holds; false if it never does within `limit`.
template <typename Condition>
bool waitFor(Condition done, std::chrono::milliseconds limit = 10s) {
    // The condition is tested before the clock, so it runs at least once even with a zero limit,
    // and a change made during the last sleep still counts as success.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// SetUp sets the variable again before each test, with overwrite on, so a test that names a
// missing driver cannot spoil the next one. SDL reads it when audio is initialised, so a test may
// still change it before calling init.
class DummyDevice : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(DummyDevice, InitStartPlayStopAndFreeWithTheMixingThread) {
    AudioLibrary library;
    // A 2048-point transform at 44,100 Hz has bins about 21.53 Hz apart. 93 of them make about
    // 2002.6 Hz, exactly 93 cycles in a window, so the tone's energy centres on bin 93.
    Source source(sineSource(93 * 44100.0 / 2048.0, 0.5));
    // The second round shows that the same object can be initialised again after free().
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(library.init()) << library.lastError();
        ASSERT_TRUE(library.start());
        const StreamHandle stream = library.streamCreate(&Source::proc, &source);
        ASSERT_NE(library.channelSetFX(stream, EffectType::Chorus), 0u);
        ASSERT_TRUE(library.streamPlay(stream, false));
        // The source outlives both rounds and its count is never reset, so progress is measured
        // from here and not from zero.
        const std::uint64_t pulledBefore = source.framesPulled.load();
        ASSERT_TRUE(waitFor([&] { return source.framesPulled.load() > pulledBefore + 3 * 2048; }))
            << "the device never asked for sound";

        std::array<float, 1024> bins{};
        // Polled, because the spectrum depends on what the mixing thread has rendered so far. The
        // bin is looked at only once the call reports success.
        ASSERT_TRUE(waitFor([&] {
            return library.channelGetFFT2048(stream, bins.data()) && bins[93] > 0.3f;
        })) << "the spectrum never showed the tone; bin 93 reads "
            << bins[93];

        std::int16_t out[8];
        EXPECT_EQ(library.renderMix(out, 4), 0u) << "the device owns the mix";

        library.stop();
        EXPECT_EQ(library.channelIsActive(stream), ChannelState::Stopped);
        // Read after stop() has returned: from here on even one late pull by the mixing thread
        // would change the count.
        const std::uint64_t pulledAtStop = source.framesPulled.load();
        std::this_thread::sleep_for(150ms);  // several device buffers
        EXPECT_EQ(source.framesPulled.load(), pulledAtStop) << "pulled after stop";

        library.free();
        EXPECT_FALSE(library.isInitialised());
    }
}

TEST_F(DummyDevice, AStreamTooSlowForRealTimeGivesUnderrunsNotAStall) {
    AudioLibrary library;
    ASSERT_TRUE(library.init()) << library.lastError();
    ASSERT_TRUE(library.start());
    // Answers every request in full but late, so the underruns come from timing and not from short
    // answers.
    struct Slow {
        static std::uint32_t proc(StreamHandle, void* buffer, std::uint32_t length, void*) {
            std::this_thread::sleep_for(20ms);  // 256 frames last under 6 ms
            std::memset(buffer, 0x11, length);
            return length;
        }
    };
    ASSERT_TRUE(library.streamPlay(library.streamCreate(&Slow::proc, nullptr), false));
    EXPECT_TRUE(waitFor([&] { return library.usage().underruns >= 3; }));
    library.stop();
    library.free();
}

TEST_F(DummyDevice, NoDeviceIsAClearFailureAndLeavesTheLibraryUsable) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioLibrary library;
    EXPECT_FALSE(library.init());
    EXPECT_FALSE(library.lastError().empty());
    EXPECT_FALSE(library.isInitialised());
    // Source::proc would dereference the null user pointer if it were ever called; a refused
    // stream means it is not.
    EXPECT_EQ(library.streamCreate(&Source::proc, nullptr), 0u);
    ASSERT_TRUE(library.init(deviceFree())) << library.lastError();
    ASSERT_TRUE(library.start());
    Source source(rampFrame);
    ASSERT_TRUE(library.streamPlay(library.streamCreate(&Source::proc, &source), false));
    // The mix is interleaved, so index 2 is the left sample of frame 1, which the ramp makes 1.
    // Frame 0 is zero on both sides and could not be told from silence.
    EXPECT_EQ(render(library, 100)[2], 1) << "frame 1 of the ramp";
}

// A headset pulled out: SDL reports the device removed; the library opens the default device
// again and the stream goes on from where it was.
TEST_F(DummyDevice, ARemovedDeviceIsReopenedAndTheStreamGoesOn) {
    AudioLibrary library;
    ASSERT_TRUE(library.init()) << library.lastError();
    ASSERT_TRUE(library.start());
    Source source(rampFrame);
    const StreamHandle stream = library.streamCreate(&Source::proc, &source);
    ASSERT_TRUE(library.streamPlay(stream, false));
    ASSERT_TRUE(waitFor([&] { return source.framesPulled.load() > 8192; }));
    EXPECT_EQ(library.pollDeviceEvents(), AudioLibrary::DeviceChange::None);

    // The removal event must carry the id of the device now open.
    const std::uint32_t before = library.usage().outputDevice;
    ASSERT_NE(before, 0u);
    // Zeroed, so iscapture is 0 and the event speaks of an output device.
    SDL_Event removed{};
    removed.type = SDL_AUDIODEVICEREMOVED;
    removed.adevice.type = SDL_AUDIODEVICEREMOVED;
    removed.adevice.which = before;
    ASSERT_EQ(SDL_PushEvent(&removed), 1) << SDL_GetError();
    // It keeps the same id, so only the capture flag tells it from the real removal.
    SDL_Event otherCapture = removed;  // a microphone going away is none of ours
    otherCapture.adevice.iscapture = 1;
    ASSERT_EQ(SDL_PushEvent(&otherCapture), 1);

    EXPECT_EQ(library.pollDeviceEvents(), AudioLibrary::DeviceChange::Reopened);
    EXPECT_TRUE(library.hasDevice());
    // Only non-zero is required: the new device may get the old number again.
    EXPECT_NE(library.usage().outputDevice, 0u);
    EXPECT_EQ(library.channelIsActive(stream), ChannelState::Playing);
    const std::uint64_t pulledAtReopen = source.framesPulled.load();
    EXPECT_TRUE(waitFor([&] { return source.framesPulled.load() > pulledAtReopen + 8192; }))
        << "the new device keeps pulling the same stream";
    // Also shows that the capture event, queued behind the removal, causes no second reopening.
    EXPECT_EQ(library.pollDeviceEvents(), AudioLibrary::DeviceChange::None) << "taken once";
}

TEST_F(DummyDevice, WithoutADeviceTheLibraryRunsSilentAndSaysWhy) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioLibrary library;
    // With deviceOptional set, init succeeds where the default options fail, and the reason moves
    // to deviceError().
    AudioLibrary::Options options;
    options.deviceOptional = true;
    ASSERT_TRUE(library.init(options)) << library.lastError();
    EXPECT_FALSE(library.hasDevice());
    EXPECT_NE(library.deviceError().find("no-such-driver"), std::string::npos)
        << library.deviceError();
    ASSERT_TRUE(library.start());
    Source source(rampFrame);
    const StreamHandle stream = library.streamCreate(&Source::proc, &source);
    ASSERT_NE(stream, 0u);
    EXPECT_TRUE(library.streamPlay(stream, false));
    EXPECT_EQ(library.channelIsActive(stream), ChannelState::Playing);
    EXPECT_EQ(library.pollDeviceEvents(), AudioLibrary::DeviceChange::None);
    library.stop();
    library.free();
    EXPECT_FALSE(library.isInitialised());
}

TEST_F(DummyDevice, SignalsStayWithTheProgram) {
    struct sigaction before[2], after[2];
    const int signals[2] = {SIGINT, SIGTERM};
    // A null new action makes sigaction only report the current handler. SDL's event start-up can
    // install its own for these two signals, which would turn Ctrl+C into a quit event instead of
    // ending the program.
    for (int i = 0; i < 2; ++i) sigaction(signals[i], nullptr, &before[i]);
    AudioLibrary library;
    ASSERT_TRUE(library.init()) << library.lastError();
    for (int i = 0; i < 2; ++i) {
        sigaction(signals[i], nullptr, &after[i]);
        EXPECT_EQ(after[i].sa_handler, before[i].sa_handler) << "signal " << signals[i];
    }
}

}  // namespace
}  // namespace nebrik::test::audio_lib
