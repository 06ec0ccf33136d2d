// SPDX-License-Identifier: GPL-3.0-or-later
// Effects added, removed and re-parametrised, streams replaced, volume and spectrum read from the
// control thread while the mixing thread and the device run. Meant for ThreadSanitizer as much as
// for the checks at the end.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "audio/EffectParams.h"
#include "audio/audio_support.h"

namespace nebrik::test::audio_lib {
namespace {

using namespace std::chrono_literals;

// Picks random operations on the control thread while the library pulls and mixes on its own, and
// keeps a list of the effects that should exist. A new stream is created before the old one is
// replaced, and the list is trimmed between the two steps to match what the library has freed. At
// the end the library's own effect count must equal the length of that list.
constexpr std::array kTypes{EffectType::Reverb, EffectType::Chorus,     EffectType::Compressor,
                            EffectType::Echo,   EffectType::Distortion, EffectType::Flanger,
                            EffectType::Gargle};

// Builds a raw parameter record from the field table of the type. Each value is drawn between the
// field's min and max, so the library is expected to accept the record. The values are copied in
// with memcpy because the record is plain bytes, and bytes that no field covers stay zero.
std::vector<unsigned char> randomRecord(EffectType type, std::mt19937& random) {
    std::vector<unsigned char> record(audio::paramRecordSize(type));
    for (const audio::ParamField& field : audio::paramFields(type)) {
        if (field.isInteger) {
            const auto v = std::uniform_int_distribution<std::int32_t>(
                static_cast<std::int32_t>(field.min), static_cast<std::int32_t>(field.max))(random);
            std::memcpy(record.data() + field.offset, &v, 4);
        } else {
            const auto v = static_cast<float>(
                std::uniform_real_distribution<double>(field.min, field.max)(random));
            std::memcpy(record.data() + field.offset, &v, 4);
        }
    }
    return record;
}

// Removal needs the stream as well as the effect, and the type decides the layout of a new
// parameter record.
struct Applied {
    StreamHandle stream;
    EffectHandle fx;
    EffectType type;
};

TEST(AudioStress, EffectsAndStreamsChangeWhileTheMixRuns) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioLibrary library;
    ASSERT_TRUE(library.init()) << library.lastError();
    ASSERT_TRUE(library.start());

    // A fixed seed repeats the same draws in each run, though the timing between the threads still
    // varies.
    std::mt19937 random(20240601);
    // The library is given raw addresses of the sources, so each is allocated on its own and stays
    // put when the vector grows.
    std::vector<std::unique_ptr<Source>> sources;
    std::vector<Applied> applied;
    auto newStream = [&] {
        sources.push_back(
            std::make_unique<Source>(sineSource(440.0 + 110.0 * sources.size(), 0.3)));
        const StreamHandle stream = library.streamCreate(&Source::proc, sources.back().get());
        EXPECT_NE(stream, 0u);
        // Creating a stream frees those stopped earlier, so their records go now. The stream about
        // to be replaced still counts as Playing and keeps its records. With A playing, creating B
        // keeps the effects of A, and only creating C drops them.
        std::erase_if(applied, [&](const Applied& a) {
            return library.channelIsActive(a.stream) != ChannelState::Playing;
        });
        EXPECT_TRUE(library.streamPlay(stream, random() % 2 == 0));
        return stream;
    };
    StreamHandle stream = newStream();

    auto pulledInTotal = [&] {
        std::uint64_t total = 0;
        for (const auto& s : sources) total += s->framesPulled.load();
        return total;
    };
    // Enough operations, and enough blocks mixed meanwhile (some 260), for the two threads to
    // meet in every state; the deadline only guards against a hang.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    std::size_t operations = 0;
    std::array<float, 1024> bins{};
    // Both conditions have to be met: a fast control thread goes on past 1000 operations until
    // 66150 frames, 1.5 seconds at 44100 per second, have been pulled.
    while (operations < 1000 || pulledInTotal() < 66150) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "the mix stalled: " << pulledInTotal() << " frames after " << operations
            << " operations";
        ++operations;
        const unsigned roll = random() % 100;
        // A roll whose condition fails falls through to the next branch. A 20 with ten effects
        // listed sets parameters instead, and a 50 with none listed starts a new stream. The limit
        // of ten stays below the sixteen a stream can hold.
        if (roll < 35 && applied.size() < 10) {
            const EffectType type = kTypes[random() % kTypes.size()];
            const EffectHandle fx = library.channelSetFX(stream, type);
            ASSERT_NE(fx, 0u) << library.lastError();
            applied.push_back({stream, fx, type});
        } else if (roll < 65 && !applied.empty()) {
            const Applied& a = applied[random() % applied.size()];
            const auto record = randomRecord(a.type, random);
            ASSERT_TRUE(library.fxSetParameters(a.fx, record.data()));
        } else if (roll < 85 && !applied.empty()) {
            // The chosen effect may belong to the stream that was just replaced, since its effects
            // exist until the next stream is created.
            const std::size_t i = random() % applied.size();
            ASSERT_TRUE(library.channelRemoveFX(applied[i].stream, applied[i].fx));
            applied.erase(applied.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (roll < 88) {
            stream = newStream();
        } else if (roll < 94) {
            ASSERT_TRUE(library.channelGetFFT2048(stream, bins.data()));
            for (float v : bins) ASSERT_TRUE(std::isfinite(v));
        } else {
            ASSERT_TRUE(library.setVolume(static_cast<int>(random() % 101)));
        }
        if (operations % 64 == 0) std::this_thread::sleep_for(1ms);  // let blocks interleave
    }

    const AudioLibrary::Usage usage = library.usage();
    EXPECT_LE(usage.streams, 2u);
    EXPECT_EQ(usage.effects, applied.size());
    library.stop();
    library.free();
    EXPECT_EQ(library.usage().streams, 0u);
}

}  // namespace
}  // namespace nebrik::test::audio_lib
