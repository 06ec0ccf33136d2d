#include "decoder/SapLibrary.h"

#include <gme/gme.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "core/io/FileIo.h"
#include "decoder/SapHeader.h"

namespace nebrik {
namespace {

constexpr int kSampleRateHz = 44100;
constexpr int kChannels = 2;
constexpr std::size_t kMaxFileBytes = 4u << 20;  // real SAP files stay far below 1 MB
// At load the emulator plays this much off the audio path, so a tune that crashes the emulated
// CPU at once is refused instead of playing silence.
constexpr int kTrialPlayMs = 2000;
constexpr std::int32_t kRenderChunkFrames = 4096;

struct EmuDeleter {
    void operator()(Music_Emu* emu) const { gme_delete(emu); }
};
using EmuPtr = std::unique_ptr<Music_Emu, EmuDeleter>;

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

void appendWarning(std::string& warnings, const char* warning) {
    if (warning == nullptr || *warning == '\0') return;
    if (!warnings.empty()) warnings += '\n';
    warnings += warning;
}

// libgme ends a track by itself after some seconds of silence unless told to ignore silence,
// and it only ignores silence while the play time is short of the fade start. A negative fade
// start would switch the fade off but turn the silence end back on: a tune with a pause of a
// few seconds would go dumb for good, and the stop would look like a halted 6502. So the fade
// is put as late as its 32-bit sample count allows (6 h 40 min of one subsong at 44.1 kHz).
constexpr int kFadeStartMs = 24'000'000;
static_assert(std::int64_t{kFadeStartMs} / 1000 * kSampleRateHz * kChannels < INT32_MAX);

// Starts a subsong with no end of its own: silence and song length are the player's business.
gme_err_t startEndless(Music_Emu* emu, int song) {
    gme_set_autoload_playback_limit(emu, 0);
    gme_ignore_silence(emu, 1);
    const gme_err_t error = gme_start_track(emu, song);
    gme_set_fade(emu, kFadeStartMs);
    return error;
}

struct Emulation {
    EmuPtr emu;
    std::string error;
};

Emulation createEmulation(const std::vector<std::uint8_t>& image, int song, std::string& warnings) {
    Emulation result;
    result.emu.reset(gme_new_emu(gme_sap_type, kSampleRateHz));
    if (!result.emu) {
        result.error = "The decoder cannot be created";
        return result;
    }
    Music_Emu* emu = result.emu.get();
    const auto fail = [&](const std::string& why) {
        result.emu.reset();
        result.error = "This SAP file cannot be played: " + why;
        return std::move(result);
    };
    if (gme_err_t error = gme_load_data(emu, image.data(), static_cast<long>(image.size()))) {
        return fail(error);
    }
    appendWarning(warnings, gme_warning(emu));
    if (gme_err_t error = startEndless(emu, song)) return fail(error);
    appendWarning(warnings, gme_warning(emu));

    std::vector<short> scratch(kRenderChunkFrames * kChannels);
    const long trialSamples = long{kSampleRateHz} * kChannels * kTrialPlayMs / 1000;
    for (long played = 0; played < trialSamples && !gme_track_ended(emu);
         played += static_cast<long>(scratch.size())) {
        gme_play(emu, static_cast<int>(scratch.size()), scratch.data());
    }
    const char* trialWarning = gme_warning(emu);
    if (gme_track_ended(emu)) return fail(trialWarning ? trialWarning : "the emulation stopped");
    appendWarning(warnings, trialWarning);

    if (gme_err_t error = startEndless(emu, song)) return fail(error);
    return result;
}

}  // namespace

struct SapLibrary::Impl {
    // Who may touch `emu`: the audio thread while it holds kRendering, the control thread while
    // it holds kBusy. The control thread raises kBusy first and then waits for the one render in
    // progress to finish; the audio thread never waits: seeing kBusy it renders silence.
    static constexpr int kRendering = 1;
    static constexpr int kBusy = 2;
    std::atomic<int> state{0};
    EmuPtr emu;
    // Set by the audio thread when the emulation stops while it renders. The reason is one of
    // the decoder's static texts, so the pointer stays valid after the emulator is gone.
    std::atomic<bool> renderFailed{false};
    std::atomic<const char*> renderFailure{nullptr};

    // Control-thread state.
    bool created = false;
    std::vector<std::uint8_t> image;  // what the emulator of the loaded file was built from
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
    void replaceEmulator(EmuPtr next) {
        lockOutRenderer();
        emu.swap(next);
        renderFailed.store(false, std::memory_order_relaxed);
        letRendererIn();
        next.reset();
    }

    void forgetSong() {
        replaceEmulator(nullptr);
        image.clear();
        songCount = 0;
        songLengthsMs.clear();
        info = TSapMusicInfo{};
        headerText.clear();
    }

    const TSapMusicInfo* failLoad(std::string message) {
        forgetSong();
        lastError = std::move(message);
        return nullptr;
    }
};

SapLibrary::SapLibrary() : impl_(std::make_unique<Impl>()) {}

SapLibrary::~SapLibrary() { UnloadSapLibrary(); }

bool SapLibrary::LoadSapLibrary() {
    UnloadSapLibrary();
    EmuPtr probe(gme_new_emu(gme_sap_type, kSampleRateHz));
    if (!probe) {
        impl_->lastError = "The decoder cannot be created";
        return false;
    }
    impl_->created = true;
    impl_->lastError.clear();
    return true;
}

void SapLibrary::UnloadSapLibrary() {
    if (!impl_->created) return;
    impl_->forgetSong();
    impl_->created = false;
}

bool SapLibrary::isLoaded() const { return impl_->created; }

const TSapMusicInfo* SapLibrary::sapLoadMusicFile(const char* path) {
    Impl& d = *impl_;
    d.lastError.clear();
    d.lastWarning.clear();
    if (!d.created) return d.failLoad("The decoder is not loaded");
    if (path == nullptr || *path == '\0') return d.failLoad("No file name given");

    const FileBytes file = readSapFile(path);
    if (!file.error.empty()) return d.failLoad(file.error);
    SapParseResult parsed = parseSap(file.bytes);
    if (!parsed.header) return d.failLoad(parsed.error);
    const SapHeader& header = *parsed.header;
    for (const std::string& warning : parsed.warnings)
        appendWarning(d.lastWarning, warning.c_str());

    std::vector<std::uint8_t> image = sapDecoderImage(header, file.bytes);
    Emulation emulation = createEmulation(image, header.defaultSong, d.lastWarning);
    if (!emulation.emu) {
        d.lastWarning.clear();
        return d.failLoad(emulation.error);
    }
    d.replaceEmulator(std::move(emulation.emu));
    d.songFailed = false;
    d.currentSong = header.defaultSong;
    d.image = std::move(image);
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
    if (d.image.empty()) return;
    const int playable = std::clamp(song, 0, d.songCount - 1);
    std::string warnings;
    Emulation emulation = createEmulation(d.image, playable, warnings);
    d.songFailed = !emulation.emu;
    d.currentSong = playable;
    d.lastWarning =
        emulation.emu ? warnings : "Song " + std::to_string(playable + 1) + ": " + emulation.error;
    d.replaceEmulator(std::move(emulation.emu));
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
        Music_Emu* emu = d.emu.get();
        for (std::int32_t done = 0; done < frames;) {
            const std::int32_t chunk = std::min(frames - done, kRenderChunkFrames);
            const gme_err_t error =
                gme_play(emu, chunk * kChannels, buffer + std::size_t(done) * kChannels);
            done += chunk;
            // An endless track only ends when the emulated CPU stops; the GUI learns it from
            // the flag (the check neither allocates nor waits).
            if ((error || gme_track_ended(emu)) &&
                !d.renderFailed.load(std::memory_order_relaxed)) {
                d.renderFailure.store(error ? error : gme_warning(emu), std::memory_order_relaxed);
                d.renderFailed.store(true, std::memory_order_release);
            }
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
