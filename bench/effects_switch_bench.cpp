// SPDX-License-Identifier: GPL-3.0-or-later
// GUI-thread cost of the effect controls while a stream plays on SDL's dummy device: switching
// one effect on and off (SwitchEffects with a key's Tag, ApplyParameters included), and one slider
// step of the reverb time reaching the running reverb (label text and record hand-over).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "audio/AudioLibrary.h"
#include "effects/EffectParameters.h"
#include "effects/EffectSwitcher.h"
#include "effects/EffectsPort.h"

namespace {

using nebrik::Effect;
using nebrik::SliderId;

// Fills the whole request with zeros and reports it full, so the stream plays silence and never
// comes up short.
std::uint32_t quietStream(nebrik::audio::StreamHandle, void* buffer, std::uint32_t bytes, void*) {
    std::memset(buffer, 0, bytes);
    return bytes;
}

struct PlayingStream {
    // The driver variable has to be set before init() opens the audio; overwrite 0 keeps a value
    // already in the environment.
    PlayingStream() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ready = library.init() && library.start();
        stream = library.streamCreate(&quietStream, nullptr);
        // The && chain stops at a zero handle, so streamPlay is called only with a stream that was
        // created.
        ready = ready && stream != 0 && library.streamPlay(stream, true);
    }
    nebrik::audio::AudioLibrary library;
    nebrik::audio::StreamHandle stream = 0;
    bool ready = false;
};

void switchEffectOnAndOff(benchmark::State& state, Effect effect) {
    PlayingStream playing;
    if (!playing.ready) return state.SkipWithError("no dummy audio device");
    nebrik::AudioEffectsPort port(playing.library);
    nebrik::EffectSwitcher switcher(port, [&playing] { return playing.stream; });
    nebrik::EffectParameters parameters(port, switcher.handles());
    // Switcher and parameters need each other: parameters is built from the switcher's handles, so
    // the callback can be set only once both exist.
    switcher.setApplyParameters([&parameters] { parameters.ApplyParameters(); });
    for (auto _ : state) {
        // The pair leaves the effect as it found it, so each iteration starts from off.
        switcher.toggle(effect);  // on
        switcher.toggle(effect);  // off
    }
    // Two toggles per iteration: 500 iterations count as 1000 items.
    state.SetItemsProcessed(2 * state.iterations());  // switches
}

void reverbTimeSliderStep(benchmark::State& state) {
    PlayingStream playing;
    if (!playing.ready) return state.SkipWithError("no dummy audio device");
    nebrik::AudioEffectsPort port(playing.library);
    nebrik::EffectSwitcher switcher(port, [&playing] { return playing.stream; });
    nebrik::EffectParameters parameters(port, switcher.handles());
    switcher.setApplyParameters([&parameters] { parameters.ApplyParameters(); });
    // Switched on once, outside the timed loop, so that only slider steps are measured.
    switcher.toggle(Effect::Reverb);
    int value = 1000;
    for (auto _ : state) {
        // Alternates 1001, 1000, 1001, so each call brings a value different from the last.
        value = value == 1000 ? 1001 : 1000;
        parameters.setSliderValue(SliderId::rev_Time, value);
    }
    state.SetItemsProcessed(state.iterations());  // slider steps
}

// Initialising this constant registers the benchmarks before main runs.
const bool kRegistered = [] {
    benchmark::RegisterBenchmark("effects_gui/switch_on_off/reverb", switchEffectOnAndOff,
                                 Effect::Reverb)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("effects_gui/switch_on_off/echo", switchEffectOnAndOff,
                                 Effect::Echo)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("effects_gui/slider_step/rev_Time", reverbTimeSliderStep)
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
