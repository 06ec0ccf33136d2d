// SPDX-License-Identifier: GPL-3.0-or-later
// Effect processing speed, as a multiple of real time (x_realtime: seconds of 44.1 kHz stereo
// processed per second of CPU), for each effect alone, on music-like input and on the silence
// after it (where decaying tails would slow down on denormals), for all seven in a chain, and
// the cost of a parameter change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "audio/AudioTypes.h"
#include "audio/EffectParams.h"
#include "audio/fx/EffectProcessor.h"

namespace {

using nebrik::audio::createEffectProcessor;
using nebrik::audio::EffectProcessor;
using nebrik::audio::EffectType;
using nebrik::audio::kSampleRate;

constexpr std::size_t kBlockFrames = 1024;  // about what the mixing thread hands over

struct Named {
    EffectType type;
    const char* name;
};
// In the order in which the player offers them.
constexpr Named kEffects[] = {
    {EffectType::Reverb, "reverb"},         {EffectType::Chorus, "chorus"},
    {EffectType::Compressor, "compressor"}, {EffectType::Echo, "echo"},
    {EffectType::Distortion, "distortion"}, {EffectType::Flanger, "flanger"},
    {EffectType::Gargle, "gargle"}};

// Five seconds of a chord with a little noise, interleaved stereo, around -6 dBFS.
const std::vector<float>& musicLike() {
    static const std::vector<float> samples = [] {
        const std::size_t frames = 5 * kSampleRate;
        std::vector<float> s(2 * frames);
        unsigned seed = 1;
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = double(i) / kSampleRate;
            double x = 0.0;
            for (double hz : {110.0, 220.0, 277.2, 329.6, 440.0}) {
                x += 0.09 * std::sin(2.0 * std::numbers::pi * hz * t);
            }
            seed = seed * 1664525u + 1013904223u;
            const double n = 0.02 * ((seed >> 8) / double(1u << 24) - 0.5);
            s[2 * i] = static_cast<float>(x + n);
            s[2 * i + 1] = static_cast<float>(0.9 * x - n);
        }
        return s;
    }();
    return samples;
}

void setRealTimeCounter(benchmark::State& state, std::size_t framesPerIteration) {
    state.counters["x_realtime"] = benchmark::Counter(
        double(state.iterations()) * framesPerIteration / kSampleRate, benchmark::Counter::kIsRate);
}

// Processes consecutive blocks of `source` (or silence) through the chain, block by block.
void processChain(benchmark::State& state, std::vector<std::unique_ptr<EffectProcessor>>& chain,
                  bool silence) {
    const std::vector<float>& source = musicLike();
    std::vector<float> block(2 * kBlockFrames);
    std::size_t position = 0;
    for (auto _ : state) {
        if (silence) {
            std::fill(block.begin(), block.end(), 0.0f);
        } else {
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(position), block.size(),
                        block.begin());
            position = (position + block.size()) % (source.size() - block.size());
        }
        for (auto& effect : chain) effect->process(block.data(), kBlockFrames);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    setRealTimeCounter(state, kBlockFrames);
}

// Primes the effects with sound so that their delay lines and tails are full, as in use.
void prime(std::vector<std::unique_ptr<EffectProcessor>>& chain) {
    std::vector<float> s = musicLike();
    for (auto& effect : chain) effect->process(s.data(), s.size() / 2);
}

void effectAlone(benchmark::State& state, EffectType type, bool silence) {
    std::vector<std::unique_ptr<EffectProcessor>> chain;
    chain.push_back(createEffectProcessor(type));
    prime(chain);
    processChain(state, chain, silence);
}

void allSevenChained(benchmark::State& state) {
    std::vector<std::unique_ptr<EffectProcessor>> chain;
    for (const Named& e : kEffects) chain.push_back(createEffectProcessor(e.type));
    prime(chain);
    processChain(state, chain, false);
}

// A parameter change as the GUI makes it while a slider moves (the default record each time).
void parameterChange(benchmark::State& state, EffectType type) {
    auto effect = createEffectProcessor(type);
    std::vector<unsigned char> record(nebrik::audio::paramRecordSize(type));
    nebrik::audio::defaultParams(type, record.data());
    for (auto _ : state) {
        effect->setParameters(record.data());
        benchmark::ClobberMemory();
    }
}

const bool kRegistered = [] {
    for (const Named& e : kEffects) {
        const std::string name = std::string("effects/") + e.name;
        benchmark::RegisterBenchmark((name + "/music").c_str(), effectAlone, e.type, false);
        benchmark::RegisterBenchmark((name + "/silence_after").c_str(), effectAlone, e.type, true);
        benchmark::RegisterBenchmark((name + "/set_parameters").c_str(), parameterChange, e.type);
    }
    benchmark::RegisterBenchmark("effects/all_seven_chained/music", allSevenChained);
    return true;
}();

}  // namespace
