// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder/GmeEngine.h"

#include <gme/gme.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace nebrik {
namespace {

constexpr int kSampleRateHz = 44100;
constexpr int kChannels = 2;
constexpr std::int32_t kRenderChunkFrames = 4096;

struct EmuDeleter {
    void operator()(Music_Emu* emu) const { gme_delete(emu); }
};
using EmuPtr = std::unique_ptr<Music_Emu, EmuDeleter>;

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

void appendWarning(std::string& warnings, const char* warning) {
    if (warning == nullptr || *warning == '\0') return;
    if (!warnings.empty()) warnings += '\n';
    warnings += warning;
}

class GmeEmulation final : public Emulation {
public:
    GmeEmulation(EmuPtr emu, int song, std::string warnings)
        : emu_(std::move(emu)), song_(song), warnings_(std::move(warnings)) {}

    const char* render(std::int16_t* buffer, std::int32_t frames) noexcept override {
        Music_Emu* emu = emu_.get();
        for (std::int32_t done = 0; done < frames;) {
            const std::int32_t chunk = std::min(frames - done, kRenderChunkFrames);
            std::int16_t* out = buffer + std::size_t(done) * kChannels;
            const gme_err_t error = gme_play(emu, chunk * kChannels, out);
            done += chunk;
            // An endless track only ends when the emulated CPU stops. The reasons are libgme's
            // static texts, so they outlive the emulator.
            if (error || gme_track_ended(emu)) {
                std::memset(buffer + std::size_t(done) * kChannels, 0,
                            std::size_t(frames - done) * kChannels * sizeof *buffer);
                if (error) return error;
                const char* warning = gme_warning(emu);
                return warning ? warning : "the emulation stopped";
            }
        }
        return nullptr;
    }

    bool rewind(std::string& why) override {
        if (gme_err_t error = startEndless(emu_.get(), song_)) {
            why = error;
            return false;
        }
        return true;
    }

    std::string warning() const override {
        std::string all = warnings_;
        const char* now = gme_warning(emu_.get());
        if (now != nullptr && all.find(now) == std::string::npos) appendWarning(all, now);
        return all;
    }

private:
    EmuPtr emu_;
    int song_;
    std::string warnings_;
};

}  // namespace

std::string GmeEngine::refusal(const SapHeader& header) const {
    if (header.type == 'B' || header.type == 'C') return {};
    return std::string("Unsupported SAP type ") + header.type +
           " (only types B and C can be played)";
}

EmulationStart GmeEngine::start(const SapHeader& header, std::span<const std::uint8_t> file,
                                int song) {
    EmulationStart result;
    if (std::string why = refusal(header); !why.empty()) {
        result.error = std::move(why);
        return result;
    }
    EmuPtr emu(gme_new_emu(gme_sap_type, kSampleRateHz));
    if (!emu) {
        result.error = "The decoder cannot be created";
        return result;
    }
    // libgme reads the header again: it gets a clean copy with only the tags it needs.
    const std::vector<std::uint8_t> image = sapDecoderImage(header, file);
    const auto fail = [&result](const char* why) {
        result.error = std::string("This SAP file cannot be played: ") + why;
        return std::move(result);
    };
    std::string warnings;
    if (gme_err_t error = gme_load_data(emu.get(), image.data(), static_cast<long>(image.size())))
        return fail(error);
    appendWarning(warnings, gme_warning(emu.get()));
    if (gme_err_t error = startEndless(emu.get(), song)) return fail(error);
    appendWarning(warnings, gme_warning(emu.get()));
    result.emulation = std::make_unique<GmeEmulation>(std::move(emu), song, std::move(warnings));
    return result;
}

}  // namespace nebrik
