// SPDX-License-Identifier: GPL-3.0-or-later
// What a hand-off costs while a tune plays: from the moment a new file arrives (a second start,
// a drop, a play from the list, auto-advance) to the first mixed buffer that is not silence,
// all on the GUI thread as the player does it. "load" is today's path; "stop_then_load" is the
// older path that stopped (and so rewound, building a new emulator of the old tune) first, kept
// as the comparison. The device's own buffer (about 23 ms) comes on top of both alike.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <array>
#include <filesystem>
#include <string>

#include "audio/AudioLibrary.h"
#include "decoder/SapLibrary.h"
#include "playback/PlaybackController.h"
#include "support/TestPaths.h"

namespace {

using nebrik::PlaybackController;
namespace audio = nebrik::audio;

constexpr std::size_t kChunkFrames = 1024;

QByteArray tuneFile(const char* sample, const char* fixture) {
    const std::filesystem::path real = nebrik::test::samplesDir() / sample;
    return QByteArray::fromStdString(
        std::filesystem::exists(real) ? real.string() : nebrik::test::tunePath(fixture).string());
}

// Mixes until a buffer is not silence; false when none is within two seconds.
bool mixUntilHeard(audio::AudioLibrary& output) {
    static std::array<std::int16_t, 2 * kChunkFrames> buffer;
    for (std::size_t done = 0; done < 2 * 44100; done += kChunkFrames) {
        const std::size_t written = output.renderMix(buffer.data(), kChunkFrames);
        for (std::size_t i = 0; i < 2 * written; ++i)
            if (buffer[i] != 0) return true;
    }
    return false;
}

void handOff(benchmark::State& state, bool stopFirst) {
    audio::AudioLibrary output;
    nebrik::SapLibrary sap;
    if (!output.init(audio::AudioLibrary::Options{.openDevice = false}) || !sap.LoadSapLibrary()) {
        state.SkipWithError("no audio library or decoder");
        return;
    }
    PlaybackController controller(sap, output);
    const QByteArray files[] = {tuneFile("Jam_Session.sap", "mono3.sap"),
                                tuneFile("Bells.sap", "demo.sap")};
    controller.LoadSong(files[0]);
    controller.StartBClick();
    int next = 1;
    for (auto _ : state) {
        if (stopFirst) controller.StopBClick();
        controller.LoadSong(files[next]);
        controller.StartBClick();
        if (!mixUntilHeard(output)) {
            state.SkipWithError("the new tune was not heard");
            return;
        }
        next = 1 - next;
    }
    state.counters["emulations_per_handoff"] =
        benchmark::Counter(double(sap.emulationsStarted() - 1) / double(state.iterations()));
}

BENCHMARK_CAPTURE(handOff, load, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(handOff, stop_then_load, true)->Unit(benchmark::kMillisecond);

}  // namespace
