// SPDX-License-Identifier: GPL-3.0-or-later
// nebrik-underruns [SECONDS] [TUNE] [--effects]: plays TUNE (the demo tune by default) through
// the decoder and the audio library on SDL's output, as the player does (2048-frame device
// buffer, the analyser's spectrum fetched every 35 ms), for SECONDS (60 by default), with the
// seven effects on when asked; then prints how many device buffers came up short. Without a
// sound card SDL's "dummy" output keeps real time. bench/underruns-under-load.sh runs it while a
// load generator keeps every core busy.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "audio/AudioLibrary.h"
#include "decoder/SapLibrary.h"
#include "playback/StreamProc.h"

namespace {

constexpr auto kAnalyserTick = std::chrono::milliseconds(35);

struct Arguments {
    double seconds = 60;
    std::string tune = NEBRIK_TUNES_DIR "/demo.sap";
    bool effects = false;
};

Arguments parse(int argc, char** argv) {
    Arguments arguments;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--effects") == 0)
            arguments.effects = true;
        else if (positional++ == 0)
            arguments.seconds = std::atof(argv[i]);
        else
            arguments.tune = argv[i];
    }
    return arguments;
}

bool addSevenEffects(nebrik::audio::AudioLibrary& audio, nebrik::audio::StreamHandle stream) {
    using nebrik::audio::EffectType;
    for (EffectType type :
         {EffectType::Reverb, EffectType::Chorus, EffectType::Compressor, EffectType::Echo,
          EffectType::Distortion, EffectType::Flanger, EffectType::Gargle}) {
        if (audio.channelSetFX(stream, type) == 0) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments arguments = parse(argc, argv);
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
    nebrik::SapLibrary sap;
    if (!sap.LoadSapLibrary() || sap.sapLoadMusicFile(arguments.tune.c_str()) == nullptr) {
        std::fprintf(stderr, "nebrik-underruns: %s\n", sap.lastError().c_str());
        return 1;
    }
    nebrik::audio::AudioLibrary audio;
    nebrik::audio::AudioLibrary::Options options;
    options.deviceBufferFrames = 2048;
    if (!audio.init(options) || !audio.start()) {
        std::fprintf(stderr, "nebrik-underruns: %s\n", audio.lastError().c_str());
        return 1;
    }
    const nebrik::audio::StreamHandle stream = audio.streamCreate(&nebrik::StreamProc, &sap);
    if (stream == 0 || (arguments.effects && !addSevenEffects(audio, stream)) ||
        !audio.streamPlay(stream, true)) {
        std::fprintf(stderr, "nebrik-underruns: %s\n", audio.lastError().c_str());
        return 1;
    }
    std::array<float, nebrik::audio::kFftMagnitudes> spectrum{};
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(arguments.seconds));
    while (std::chrono::steady_clock::now() < end) {
        if (!audio.channelGetFFT2048(stream, spectrum.data())) std::abort();
        std::this_thread::sleep_for(kAnalyserTick);
    }
    const auto usage = audio.usage();
    std::printf("%s%s: %.0f s of play, %llu device buffers short (underruns)\n",
                arguments.tune.substr(arguments.tune.rfind('/') + 1).c_str(),
                arguments.effects ? " with the seven effects" : "", arguments.seconds,
                static_cast<unsigned long long>(usage.underruns));
    audio.free();
    return 0;
}
