// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stream sources and rendering helpers for the audio library tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

#include "audio/AudioLibrary.h"

namespace nebrik::test::audio_lib {

using audio::AudioLibrary;
using audio::ChannelState;
using audio::EffectHandle;
using audio::EffectType;
using audio::StreamHandle;

using Pcm = std::vector<std::int16_t>;  // interleaved stereo
using Frame = std::pair<std::int16_t, std::int16_t>;

// A pull stream whose frame n is sample(n). Counts what the library pulled; can answer short.
struct Source {
    explicit Source(std::function<Frame(std::uint64_t)> generator) : sample(std::move(generator)) {}

    std::function<Frame(std::uint64_t)> sample;
    std::atomic<std::uint64_t> framesPulled{0};
    std::atomic<std::uint32_t> maxAnswerBytes{UINT32_MAX};

    static std::uint32_t proc(StreamHandle, void* buffer, std::uint32_t lengthBytes, void* user) {
        auto* self = static_cast<Source*>(user);
        const std::uint32_t bytes = std::min(lengthBytes, self->maxAnswerBytes.load()) / 4 * 4;
        auto* pcm = static_cast<std::int16_t*>(buffer);
        const std::uint64_t first = self->framesPulled.load();
        for (std::uint32_t i = 0; i < bytes / 4; ++i) {
            const Frame f = self->sample(first + i);
            pcm[2 * i] = f.first;
            pcm[2 * i + 1] = f.second;
        }
        self->framesPulled.store(first + bytes / 4);
        return bytes;
    }
};

// Every frame different (within 32768 frames), left and right unlike each other.
inline Frame rampFrame(std::uint64_t n) {
    return {static_cast<std::int16_t>(n % 32768),
            static_cast<std::int16_t>(-static_cast<std::int32_t>((n * 7) % 32768))};
}

// Both channels the same sine.
inline std::function<Frame(std::uint64_t)> sineSource(double hz, double amplitude) {
    return [hz, amplitude](std::uint64_t n) {
        const auto s = static_cast<std::int16_t>(
            std::lround(32768.0 * amplitude * std::sin(2.0 * std::numbers::pi * hz * n / 44100.0)));
        return Frame{s, s};
    };
}

inline std::function<Frame(std::uint64_t)> constantSource(std::int16_t value) {
    return [value](std::uint64_t) { return Frame{value, value}; };
}

inline Pcm render(AudioLibrary& library, std::size_t frames) {
    Pcm out(2 * frames, 12345);  // not silence, so untouched frames show
    EXPECT_EQ(library.renderMix(out.data(), frames), frames);
    return out;
}

inline bool isSilent(const Pcm& pcm) {
    for (std::int16_t s : pcm) {
        if (s != 0) return false;
    }
    return true;
}

inline AudioLibrary::Options deviceFree() {
    AudioLibrary::Options options;
    options.openDevice = false;
    return options;
}

// A started library without a device, mixed by renderMix.
class DeviceFreeLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.init(deviceFree())) << library.lastError();
        ASSERT_TRUE(library.start());
    }
    StreamHandle play(Source& source, bool flush = false) {
        const StreamHandle stream = library.streamCreate(&Source::proc, &source);
        EXPECT_NE(stream, 0u) << library.lastError();
        EXPECT_TRUE(library.streamPlay(stream, flush));
        return stream;
    }

    AudioLibrary library;
};

}  // namespace nebrik::test::audio_lib
