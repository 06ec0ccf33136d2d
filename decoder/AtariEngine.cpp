// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder/AtariEngine.h"

#include <algorithm>
#include <cstring>

#include "decoder/SapMachinePlayer.h"
#include "decoder/atari/PokeySound.h"

namespace nebrik {
namespace {

constexpr int kSampleRateHz = 44100;
constexpr int kChannels = 2;
// The machine runs ahead of the sound by at most this much at a time; the sound's own block
// limit is set to the same.
constexpr int kBlockFrames = 4096;

// COVOX and the console speaker reach the sound chips' mix.
class ExtraSound final : public atari::ExtraSoundSink {
public:
    explicit ExtraSound(atari::PokeySound& sound) : sound_(sound) {}
    void consoleSpeaker(std::int64_t cycle, bool high) override {
        sound_.consolSpeaker(cycle, high);
    }
    void covoxWrite(std::int64_t cycle, int dac, std::uint8_t value) override {
        sound_.covoxWrite(cycle, dac, value);
    }

private:
    atari::PokeySound& sound_;
};

class AtariEmulation final : public Emulation {
public:
    AtariEmulation(const SapHeader& header, int song)
        : sound_(header.ntsc ? atari::PokeySound::kNtscClockHz : atari::PokeySound::kPalClockHz,
                 kSampleRateHz, header.stereo, kBlockFrames),
          extra_(sound_),
          player_(sound_, &extra_),
          song_(song) {}

    // Loads the file and starts the subsong; the reason when the tune cannot start.
    std::string begin(const SapHeader& header, std::span<const std::uint8_t> file) {
        if (SapMachineStatus loaded = player_.load(header, file); !loaded.ok)
            return std::string(loaded.error);
        std::string why;
        return rewind(why) ? std::string() : why;
    }

    const char* render(std::int16_t* buffer, std::int32_t frames) noexcept override {
        std::int32_t done = 0;
        while (done < frames) {
            const int block = std::min<std::int32_t>(frames - done, kBlockFrames);
            const std::int64_t until = sound_.cycleForFrames(block);
            if (SapMachineStatus ran = player_.runUntil(until); !ran.ok) {
                silence(buffer, done, frames);
                return ran.error.data();
            }
            const int rendered =
                sound_.render(until, buffer + std::size_t(done) * kChannels, block);
            if (rendered <= 0) {  // cannot happen while the two agree on the clock; never spin
                silence(buffer, done, frames);
                return nullptr;
            }
            done += rendered;
        }
        return nullptr;
    }

    bool rewind(std::string& why) override {
        sound_.reset(player_.cycle());
        if (SapMachineStatus started = player_.startSong(song_); !started.ok) {
            why = std::string(started.error);
            return false;
        }
        return true;
    }

    std::string warning() const override { return {}; }

private:
    static void silence(std::int16_t* buffer, std::int32_t from, std::int32_t frames) {
        std::memset(buffer + std::size_t(from) * kChannels, 0,
                    std::size_t(frames - from) * kChannels * sizeof *buffer);
    }

    atari::PokeySound sound_;
    ExtraSound extra_;
    SapMachinePlayer player_;
    int song_;
};

}  // namespace

std::string AtariEngine::refusal(const SapHeader&) const { return {}; }

EmulationStart AtariEngine::start(const SapHeader& header, std::span<const std::uint8_t> file,
                                  int song) {
    EmulationStart result;
    auto emulation = std::make_unique<AtariEmulation>(header, song);
    if (std::string why = emulation->begin(header, file); !why.empty()) {
        result.error = "This SAP file cannot be played: " + why;
        return result;
    }
    result.emulation = std::move(emulation);
    return result;
}

}  // namespace nebrik
