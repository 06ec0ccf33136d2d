// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder/SapLibrary.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "core/io/FileIo.h"
#include "decoder/DecoderEngine.h"
#include "decoder/SapHeader.h"

namespace nebrik {
namespace {

constexpr int kSampleRateHz = 44100;
constexpr int kChannels = 2;
constexpr std::size_t kMaxFileBytes = 4u << 20;  // real SAP files stay far below 1 MB
// At load the emulator plays this much off the audio path, so a tune that crashes the emulated
// CPU at once is refused instead of playing silence.
constexpr int kTrialPlayMs = 2000;
constexpr std::int32_t kTrialChunkFrames = 4096;

struct FileBytes {
    std::vector<std::uint8_t> bytes;
    std::string error;
};

std::string cannotOpen(const char* path, int error) {
    return std::string("Cannot open file ") + path + ": " + fileErrorText(error);
}

FileBytes readSapFile(const char* path) {
    WholeFile file = readWholeFile(path, kMaxFileBytes);
    FileBytes result;
    if (file.tooLarge) {
        result.error = std::string("Not a SAP file: ") + path + " is far too large";
    } else if (file.error != 0) {
        result.error = cannotOpen(path, file.error);
    } else if (file.bytes.empty()) {
        result.error = std::string("Not a SAP file: ") + path + " is empty";
    }
    result.bytes = std::move(file.bytes);
    return result;
}

void appendWarning(std::string& warnings, const std::string& warning) {
    if (warning.empty()) return;
    if (!warnings.empty()) warnings += '\n';
    warnings += warning;
}

// Starts the subsong on the engine and plays it for a while off the audio path; the emulation
// comes back rewound to its beginning, or not at all with the reason.
EmulationStart startTried(DecoderEngine& engine, const SapHeader& header,
                          std::span<const std::uint8_t> file, int song, std::string& warnings) {
    EmulationStart started = engine.start(header, file, song);
    if (!started.emulation) return started;
    Emulation& emulation = *started.emulation;
    const auto fail = [&started](const std::string& why) {
        started.emulation.reset();
        started.error = "This SAP file cannot be played: " + why;
        return std::move(started);
    };
    std::vector<std::int16_t> scratch(std::size_t{kTrialChunkFrames} * kChannels);
    const std::int64_t trialFrames = std::int64_t{kSampleRateHz} * kTrialPlayMs / 1000;
    for (std::int64_t played = 0; played < trialFrames; played += kTrialChunkFrames) {
        if (const char* stopped = emulation.render(scratch.data(), kTrialChunkFrames))
            return fail(stopped);
    }
    appendWarning(warnings, emulation.warning());
    if (std::string why; !emulation.rewind(why)) return fail(why);
    return started;
}

}  // namespace

struct SapLibrary::Impl {
    // Who may touch `emu`: the audio thread while it holds kRendering, the control thread while
    // it holds kBusy. The control thread raises kBusy first and then waits for the one render in
    // progress to finish; the audio thread never waits: seeing kBusy it renders silence.
    static constexpr int kRendering = 1;
    static constexpr int kBusy = 2;
    std::atomic<int> state{0};
    std::unique_ptr<Emulation> emu;
    // Set by the audio thread when the emulation stops while it renders. The reason lives as
    // long as that emulation, which only the control thread replaces, and a replacement clears
    // the flag first: the control thread reads the reason only while it is valid.
    std::atomic<bool> renderFailed{false};
    std::atomic<const char*> renderFailure{nullptr};

    // Control-thread state.
    std::unique_ptr<DecoderEngine> engine;  // set while the library is loaded
    std::string engineName{decoderEngineNames().front()};
    int emulationsStarted = 0;
    std::vector<std::uint8_t> file;  // the loaded file, for subsong restarts
    std::optional<SapHeader> header;
    int songCount = 0;
    std::vector<int> songLengthsMs;
    TSapMusicInfo info;
    std::string headerText;
    std::string lastError;
    std::string lastWarning;
    bool songFailed = false;
    int currentSong = 0;

    void lockOutRenderer() {
        state.fetch_or(kBusy, std::memory_order_acq_rel);
        while (state.load(std::memory_order_acquire) & kRendering) std::this_thread::yield();
    }
    void letRendererIn() { state.fetch_and(~kBusy, std::memory_order_release); }

    // Swaps in a new emulator (or none); the old one is freed here, outside the audio path.
    void replaceEmulator(std::unique_ptr<Emulation> next) {
        lockOutRenderer();
        emu.swap(next);
        renderFailed.store(false, std::memory_order_relaxed);
        letRendererIn();
        next.reset();
    }

    void forgetSong() {
        replaceEmulator(nullptr);
        file.clear();
        header.reset();
        songCount = 0;
        songLengthsMs.clear();
        info = TSapMusicInfo{};
        headerText.clear();
    }

    // An emulation owns what it needs of the file: the old tune plays on while a new one starts.
    EmulationStart startTried(const SapHeader& tune, std::span<const std::uint8_t> bytes, int song,
                              std::string& warnings) {
        ++emulationsStarted;
        return nebrik::startTried(*engine, tune, bytes, song, warnings);
    }

    const TSapMusicInfo* failLoad(std::string message) {
        forgetSong();
        lastError = std::move(message);
        return nullptr;
    }
};

SapLibrary::SapLibrary() : impl_(std::make_unique<Impl>()) {}

SapLibrary::~SapLibrary() { UnloadSapLibrary(); }

bool SapLibrary::selectEngine(std::string_view name) {
    if (!makeDecoderEngine(name)) return false;
    const bool loaded = isLoaded();
    UnloadSapLibrary();
    impl_->engineName = std::string(name);
    return !loaded || LoadSapLibrary();
}

const std::string& SapLibrary::engineName() const { return impl_->engineName; }

int SapLibrary::emulationsStarted() const { return impl_->emulationsStarted; }

bool SapLibrary::LoadSapLibrary() {
    UnloadSapLibrary();
    impl_->engine = makeDecoderEngine(impl_->engineName);
    if (!impl_->engine) {
        impl_->lastError = "The decoder cannot be created";
        return false;
    }
    impl_->lastError.clear();
    return true;
}

void SapLibrary::UnloadSapLibrary() {
    if (!impl_->engine) return;
    impl_->forgetSong();
    impl_->engine.reset();
}

bool SapLibrary::isLoaded() const { return impl_->engine != nullptr; }

const TSapMusicInfo* SapLibrary::sapLoadMusicFile(const char* path) {
    Impl& d = *impl_;
    d.lastError.clear();
    d.lastWarning.clear();
    if (!d.engine) return d.failLoad("The decoder is not loaded");
    if (path == nullptr || *path == '\0') return d.failLoad("No file name given");

    FileBytes file = readSapFile(path);
    if (!file.error.empty()) return d.failLoad(file.error);
    SapParseResult parsed = parseSap(file.bytes);
    if (!parsed.header) return d.failLoad(parsed.error);
    if (std::string refusal = d.engine->refusal(*parsed.header); !refusal.empty())
        return d.failLoad(refusal);
    for (const std::string& warning : parsed.warnings) appendWarning(d.lastWarning, warning);

    EmulationStart started =
        d.startTried(*parsed.header, file.bytes, parsed.header->defaultSong, d.lastWarning);
    if (!started.emulation) {
        d.lastWarning.clear();
        return d.failLoad(started.error);
    }
    d.replaceEmulator(std::move(started.emulation));
    d.file = std::move(file.bytes);
    d.header = std::move(parsed.header);
    const SapHeader& header = *d.header;
    d.songFailed = false;
    d.currentSong = header.defaultSong;
    d.songCount = header.songCount;
    d.songLengthsMs = header.songLengthsMs;

    d.headerText = sapHeaderText(header);
    d.info = TSapMusicInfo{};
    d.info.SongCount = header.songCount;
    d.info.DefaultSong = header.defaultSong;
    d.info.HeaderText = d.headerText.c_str();
    d.info.Stereo = header.stereo ? 1 : 0;
    return &d.info;
}

// A fresh emulator for the subsong, built and tried here like at load time, is swapped in: the
// audio thread is kept out only for the swap, and a subsong that crashes the emulated CPU is
// reported instead of playing silence.
void SapLibrary::sapPlaySong(std::int32_t song) {
    Impl& d = *impl_;
    if (!d.header) return;
    const int playable = std::clamp(song, 0, d.songCount - 1);
    std::string warnings;
    EmulationStart started = d.startTried(*d.header, d.file, playable, warnings);
    d.songFailed = !started.emulation;
    d.currentSong = playable;
    d.lastWarning = started.emulation
                        ? warnings
                        : "Song " + std::to_string(playable + 1) + ": " + started.error;
    d.replaceEmulator(std::move(started.emulation));
}

bool SapLibrary::sapSeek(std::int64_t positionMs) {
    Impl& d = *impl_;
    if (!d.header || d.songFailed) return false;
    ++d.emulationsStarted;
    EmulationStart started = d.engine->start(*d.header, d.file, d.currentSong);
    if (!started.emulation) {
        d.lastWarning = "Song " + std::to_string(d.currentSong + 1) + ": " + started.error;
        return false;
    }
    const std::int64_t frames = std::max<std::int64_t>(positionMs, 0) * kSampleRateHz / 1000;
    if (const char* stopped = started.emulation->skip(frames)) {
        d.lastWarning = "Song " + std::to_string(d.currentSong + 1) +
                        ": the tune stops before that place: " + stopped;
        return false;
    }
    d.replaceEmulator(std::move(started.emulation));
    return true;
}

bool SapLibrary::songFailed() const { return impl_->songFailed; }

bool SapLibrary::takeRenderFailure(std::string& why) {
    Impl& d = *impl_;
    if (!d.renderFailed.exchange(false, std::memory_order_acquire)) return false;
    const char* reason = d.renderFailure.load(std::memory_order_relaxed);
    why = "Song " + std::to_string(d.currentSong + 1) +
          ": This SAP file cannot be played: " + (reason ? reason : "the emulation stopped");
    return true;
}

void SapLibrary::sapRenderBuffer(std::int16_t* buffer, std::int32_t frames) noexcept {
    if (buffer == nullptr || frames <= 0) return;
    Impl& d = *impl_;
    const int before = d.state.fetch_or(Impl::kRendering, std::memory_order_acq_rel);
    if ((before & Impl::kBusy) == 0 && d.emu) {
        // The GUI learns of a stopped emulation from the flag (the check neither allocates nor
        // waits).
        const char* stopped = d.emu->render(buffer, frames);
        if (stopped != nullptr && !d.renderFailed.load(std::memory_order_relaxed)) {
            d.renderFailure.store(stopped, std::memory_order_relaxed);
            d.renderFailed.store(true, std::memory_order_release);
        }
    } else {
        std::memset(buffer, 0, static_cast<std::size_t>(frames) * kChannels * sizeof *buffer);
    }
    d.state.fetch_and(~Impl::kRendering, std::memory_order_release);
}

std::int32_t SapLibrary::songLengthMs(std::int32_t song) const {
    const std::vector<int>& lengths = impl_->songLengthsMs;
    if (song < 0 || static_cast<std::size_t>(song) >= lengths.size()) return -1;
    return lengths[static_cast<std::size_t>(song)];
}

const std::string& SapLibrary::lastError() const { return impl_->lastError; }

const std::string& SapLibrary::lastWarning() const { return impl_->lastWarning; }

}  // namespace nebrik
