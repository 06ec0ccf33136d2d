// SPDX-License-Identifier: GPL-3.0-or-later
// Seek figures: how fast a seek runs the emulation forward to its place, off the audio path
// (counter "x_realtime": seconds of song skipped per second of CPU time), for a seek 60 s into
// each real sample tune on our engine. A seek starts the subsong afresh and runs it forward, so
// its cost grows with the place, not with the distance from where the song was.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "decoder/SapLibrary.h"
#include "support/TestPaths.h"

namespace {

constexpr std::int64_t kSeekMs = 60000;

void seekSpeed(benchmark::State& state, const std::string& path) {
    nebrik::SapLibrary library;
    if (!library.LoadSapLibrary() || library.sapLoadMusicFile(path.c_str()) == nullptr) {
        state.SkipWithError(library.lastError().c_str());
        return;
    }
    for (auto _ : state) {
        if (!library.sapSeek(kSeekMs)) {
            state.SkipWithError(library.lastWarning().c_str());
            return;
        }
    }
    const double skippedSeconds = static_cast<double>(state.iterations()) * kSeekMs / 1000.0;
    state.counters["x_realtime"] = benchmark::Counter(skippedSeconds, benchmark::Counter::kIsRate);
}

const bool registered = [] {
    std::vector<std::filesystem::path> tunes{nebrik::test::tunePath("demo.sap")};
    if (nebrik::test::haveSamples()) {
        for (const auto& entry : std::filesystem::directory_iterator(nebrik::test::samplesDir()))
            if (entry.path().extension() == ".sap") tunes.push_back(entry.path());
    }
    std::sort(tunes.begin() + 1, tunes.end());
    for (const auto& path : tunes) {
        benchmark::RegisterBenchmark(("Decoder/Seek60s/" + path.filename().string()).c_str(),
                                     seekSpeed, path.string())
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
