// SPDX-License-Identifier: GPL-3.0-or-later
// The audio path's cost: one second of sound through the library (stream pull, conversion, ring,
// volume), with and without all seven effects, and the analyser's FFT fetch of every 35 ms tick.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/AudioLibrary.h"

namespace {

using nebrik::audio::AudioLibrary;
using nebrik::audio::EffectType;
using nebrik::audio::StreamHandle;

constexpr std::size_t kOneSecondFrames = 44100;

// A quiet, never-silent signal, so no stage can take a shortcut for silence.
std::uint32_t quietNoise(StreamHandle, void* buffer, std::uint32_t lengthBytes, void* user) {
    auto& state = *static_cast<std::uint32_t*>(user);
    auto* pcm = static_cast<std::int16_t*>(buffer);
    for (std::uint32_t i = 0; i < lengthBytes / 2; ++i) {
        state = state * 1664525u + 1013904223u;
        pcm[i] = static_cast<std::int16_t>(static_cast<std::int32_t>(state >> 24) - 128);
    }
    return lengthBytes;
}

struct PlayingLibrary {
    explicit PlayingLibrary(bool allEffects) {
        AudioLibrary::Options options;
        options.openDevice = false;
        if (!library.init(options) || !library.start()) std::abort();
        stream = library.streamCreate(&quietNoise, &noiseState);
        if (allEffects) {
            for (EffectType type :
                 {EffectType::Reverb, EffectType::Chorus, EffectType::Compressor, EffectType::Echo,
                  EffectType::Distortion, EffectType::Flanger, EffectType::Gargle}) {
                if (library.channelSetFX(stream, type) == 0) std::abort();
            }
        }
        if (!library.setVolume(80) || !library.streamPlay(stream, false)) std::abort();
    }
    AudioLibrary library;
    StreamHandle stream = 0;
    std::uint32_t noiseState = 1;
};

// Counters: "sound_seconds" per second of processor time is the multiple of real time;
// "cpu_s_per_sound_s" its inverse, the share of one core the path takes.
void renderOneSecond(benchmark::State& state, bool allEffects) {
    PlayingLibrary playing(allEffects);
    std::vector<std::int16_t> out(2 * kOneSecondFrames);
    for (auto _ : state) {
        benchmark::DoNotOptimize(playing.library.renderMix(out.data(), kOneSecondFrames));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["sound_seconds"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_s_per_sound_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kOneSecondFrames));
}

void BM_AudioPath_OneSecondOfSound(benchmark::State& state) { renderOneSecond(state, false); }
void BM_AudioPath_OneSecondOfSound_SevenEffects(benchmark::State& state) {
    renderOneSecond(state, true);
}

// The analyser's fetch on the GUI thread, once per 35 ms tick.
void BM_AudioPath_SpectrumFetch(benchmark::State& state) {
    PlayingLibrary playing(false);
    std::vector<std::int16_t> out(2 * 4096);
    if (playing.library.renderMix(out.data(), 4096) != 4096) std::abort();
    std::array<float, 1024> bins{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(playing.library.channelGetFFT2048(playing.stream, bins.data()));
        benchmark::DoNotOptimize(bins.data());
    }
}

}  // namespace

BENCHMARK(BM_AudioPath_OneSecondOfSound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioPath_OneSecondOfSound_SevenEffects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioPath_SpectrumFetch)->Unit(benchmark::kMicrosecond);
