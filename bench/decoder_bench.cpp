// SPDX-License-Identifier: GPL-3.0-or-later
// Decoder figures: how many times faster than real time each fixture tune decodes (counter
// "x_realtime": seconds of audio per second of CPU time, so "4.1k/s" means 4100 times real
// time), and what a load costs (reading, checking, building and trial-playing the emulator).
// Decoder/Engine/<engine>/<tune>: each engine's speed on every real sample tune, side by side
// (libgme skips the types it refuses).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "decoder/DecoderEngine.h"
#include "decoder/SapLibrary.h"
#include "support/TestPaths.h"

namespace {

constexpr int kRateHz = 44100;
constexpr std::int32_t kFramesPerCall = 1024;  // what the audio device asks for at a time
const char* const kTunes[] = {"mono3.sap",    "stereo.sap", "shortsilent.sap",
                              "fastplay.sap", "nodate.sap", "demo.sap"};

void engineSpeed(benchmark::State& state, const std::string& engine, const std::string& path) {
    nebrik::SapLibrary library;
    if (!library.selectEngine(engine) || !library.LoadSapLibrary() ||
        library.sapLoadMusicFile(path.c_str()) == nullptr) {
        state.SkipWithError(library.lastError().c_str());
        return;
    }
    std::vector<std::int16_t> buffer(kFramesPerCall * 2);
    for (auto _ : state) {
        library.sapRenderBuffer(buffer.data(), kFramesPerCall);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * kFramesPerCall / kRateHz;
    state.counters["x_realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

// The fixture tunes on the default engine.
void decodeFaster(benchmark::State& state, const std::string& tune) {
    engineSpeed(state, std::string(nebrik::decoderEngineNames().front()),
                nebrik::test::tunePath(tune).string());
}

void loadFile(benchmark::State& state, const std::string& tune) {
    nebrik::SapLibrary library;
    if (!library.LoadSapLibrary()) {
        state.SkipWithError(library.lastError().c_str());
        return;
    }
    const std::string path = nebrik::test::tunePath(tune).string();
    for (auto _ : state) {
        if (library.sapLoadMusicFile(path.c_str()) == nullptr) {
            state.SkipWithError(library.lastError().c_str());
            return;
        }
    }
}

const bool registered = [] {
    for (const char* tune : kTunes) {
        benchmark::RegisterBenchmark(("Decoder/Render1024/" + std::string(tune)).c_str(),
                                     decodeFaster, std::string(tune))
            ->Unit(benchmark::kMicrosecond);
    }
    if (nebrik::test::haveSamples()) {
        std::vector<std::filesystem::path> samples;
        for (const auto& entry : std::filesystem::directory_iterator(nebrik::test::samplesDir())) {
            if (entry.path().extension() == ".sap") samples.push_back(entry.path());
        }
        std::sort(samples.begin(), samples.end());
        for (const auto& path : samples) {
            for (std::string_view engine : nebrik::decoderEngineNames()) {
                benchmark::RegisterBenchmark(
                    ("Decoder/Engine/" + std::string(engine) + "/" + path.filename().string())
                        .c_str(),
                    engineSpeed, std::string(engine), path.string())
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
    for (const char* tune : {"mono3.sap", "demo.sap"}) {
        benchmark::RegisterBenchmark(("Decoder/Load/" + std::string(tune)).c_str(), loadFile,
                                     std::string(tune))
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
