// SPDX-License-Identifier: GPL-3.0-or-later
// nebrik-render's path against the library under it: seconds of sound per second of CPU
// (x_realtime) for raw libgme (gme_play into a buffer, the same subsong and settings), for the
// offline render without effects (what a plain nebrik-render costs), and with all seven effects.
// The fixture tunes, and the real sample tunes when present.
#include <benchmark/benchmark.h>
#include <gme/gme.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/render/OfflineRender.h"
#include "audio/EffectParams.h"
#include "decoder/SapLibrary.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using nebrik::audio::EffectType;

constexpr int kRateHz = 44100;
constexpr std::size_t kFramesPerIteration = nebrik::render::OfflineRender::kBlockFrames;

void setRealTime(benchmark::State& state) {
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFramesPerIteration / kRateHz,
                           benchmark::Counter::kIsRate);
}

void rawLibgme(benchmark::State& state, const fs::path& tune) {
    nebrik::SapLibrary probe;  // the default subsong, as the decoder reads it
    const nebrik::TSapMusicInfo* info =
        probe.LoadSapLibrary() ? probe.sapLoadMusicFile(tune.c_str()) : nullptr;
    Music_Emu* emu = nullptr;
    if (!info || gme_open_file(tune.c_str(), &emu, kRateHz) != nullptr) {
        state.SkipWithError("the tune does not load");
        return;
    }
    std::unique_ptr<Music_Emu, decltype(&gme_delete)> owned(emu, &gme_delete);
    gme_set_autoload_playback_limit(emu, 0);
    gme_ignore_silence(emu, 1);
    gme_start_track(emu, info->DefaultSong < 0 ? 0 : info->DefaultSong);
    gme_set_fade(emu, -1);
    std::vector<short> pcm(2 * kFramesPerIteration);
    for (auto _ : state) {
        gme_play(emu, static_cast<int>(pcm.size()), pcm.data());
        benchmark::DoNotOptimize(pcm.data());
        benchmark::ClobberMemory();
    }
    setRealTime(state);
}

void offline(benchmark::State& state, const fs::path& tune, bool allEffects) {
    nebrik::SapLibrary decoder;
    if (!decoder.LoadSapLibrary() || !decoder.sapLoadMusicFile(tune.c_str())) {
        state.SkipWithError(decoder.lastError().c_str());
        return;
    }
    nebrik::render::OfflineRender renderer(decoder);
    if (allEffects) {
        for (EffectType type :
             {EffectType::Reverb, EffectType::Chorus, EffectType::Compressor, EffectType::Echo,
              EffectType::Distortion, EffectType::Flanger, EffectType::Gargle}) {
            std::vector<unsigned char> record(nebrik::audio::paramRecordSize(type));
            nebrik::audio::defaultParams(type, record.data());
            renderer.addEffect(type, record.data());
        }
    }
    std::vector<std::int16_t> pcm(2 * kFramesPerIteration);
    for (auto _ : state) {
        renderer.render(pcm.data(), kFramesPerIteration);
        benchmark::DoNotOptimize(pcm.data());
        benchmark::ClobberMemory();
    }
    setRealTime(state);
}

std::vector<fs::path> tunes() {
    std::vector<fs::path> list{nebrik::test::tunePath("demo.sap")};
    if (nebrik::test::haveSamples()) {
        for (const char* name : {"Bells.sap", "Jam_Session.sap", "Yoomp.sap", "RMT_basix.sap"}) {
            if (fs::exists(nebrik::test::samplesDir() / name)) {
                list.push_back(nebrik::test::samplesDir() / name);
            }
        }
    }
    return list;
}

const bool kRegistered = [] {
    // Interleaved per tune, so a busy machine skews the pair being compared alike.
    for (const fs::path& tune : tunes()) {
        const std::string name = tune.filename().string();
        benchmark::RegisterBenchmark(("Render/raw_libgme/" + name).c_str(), rawLibgme, tune)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Render/offline/" + name).c_str(), offline, tune, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Render/offline_seven_effects/" + name).c_str(), offline,
                                     tune, true)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
