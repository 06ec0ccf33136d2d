// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our engine beside libgme on real tunes, through the player's decoder: which tunes libgme plays
// right (type B or C at PAL that touch none of WSYNC, VCOUNT, RANDOM and two-tone in the time
// compared), the two renders, and how alike their log-magnitude spectrograms are. Shared by the
// render tests and the benchmarks; header-only, links FFTW (single precision).
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/FileIo.h"
#include "decoder/SapHeader.h"
#include "decoder/SapLibrary.h"
#include "decoder/SapMachinePlayer.h"
#include "decoder/SapWriteLog.h"
#include "support/SharedTunes.h"
#include "support/TestPaths.h"

namespace nebrik::test {

namespace fs = std::filesystem;

inline constexpr int kCompareRateHz = 44100;

// A sanitized build runs many times slower: its runs are kept short.
inline constexpr bool kSanitizedBuild =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// `name` from the environment as a positive number, else `fallback`.
inline double secondsFromEnvironment(const char* name, double fallback) {
    const char* given = std::getenv(name);
    const double seconds = given != nullptr ? std::atof(given) : 0.0;
    return seconds > 0 ? seconds : fallback;
}

inline std::vector<std::uint8_t> fileBytes(const fs::path& path) {
    return readWholeFile(path.c_str(), 4u << 20).bytes;
}

// What the default subsong does on our machine in its first `seconds`, without sound.
struct TuneScan {
    std::optional<SapHeader> header;
    std::string error;  // the parser's or the machine's; empty when it played
    atari::TimingAccesses accesses;
    double burstsPerSecond = 0;  // the rate of POKEY write bursts (see below); 0 when unknown
    double seconds = 0;
};

// A tune's player writes its registers in a burst once a call; bursts are told apart by a pause
// of at least a few scan lines without a write, and their rate is the clock over the median
// time from one burst to the next (a call that writes nothing does not count).
inline TuneScan scanTune(const fs::path& path, double seconds) {
    TuneScan scan;
    scan.seconds = seconds;
    const std::vector<std::uint8_t> file = fileBytes(path);
    SapParseResult parsed = parseSap(file);
    if (!parsed.header) {
        scan.error = parsed.error;
        return scan;
    }
    scan.header = std::move(parsed.header);
    SapWriteLog log;
    auto player = std::make_unique<SapMachinePlayer>(log, &log);
    SapMachineStatus status = player->load(*scan.header, file);
    if (status.ok) status = player->startSong(scan.header->defaultSong);
    const auto total = static_cast<std::int64_t>(seconds * player->clockHz());
    while (status.ok && player->cycle() < total) {
        status = player->runUntil(std::min(total, player->cycle() + 100000));
    }
    if (!status.ok) scan.error = std::string(status.error);
    scan.accesses = player->machine().timingAccesses();
    constexpr std::int64_t kPauseCycles = 8 * SapMachinePlayer::cyclesPerLine();
    std::int64_t last = -kPauseCycles, burst = -1;
    std::vector<double> gaps;
    for (const SapWriteLog::Write& w : log.writes) {
        if (w.cycle - last >= kPauseCycles) {
            if (burst >= 0) gaps.push_back(double(w.cycle - burst));
            burst = w.cycle;
        }
        last = w.cycle;
    }
    if (!gaps.empty()) {
        std::nth_element(gaps.begin(), gaps.begin() + std::ptrdiff_t(gaps.size() / 2), gaps.end());
        scan.burstsPerSecond = player->clockHz() / gaps[gaps.size() / 2];
    }
    return scan;
}

// Where libgme is a fair reference: it plays types B and C, at the PAL clock only, and does
// not model WSYNC, VCOUNT, RANDOM or two-tone.
inline bool libgmeIsRight(const TuneScan& scan) {
    return scan.header && scan.error.empty() &&
           (scan.header->type == 'B' || scan.header->type == 'C') && !scan.header->ntsc &&
           !scan.accesses.any();
}

struct EngineRender {
    std::vector<std::int16_t> pcm;  // stereo; empty when the tune did not load
    std::string error;              // the load's or the render's failure
};

// The default subsong through SapLibrary with the engine of that name, as the player renders it;
// the first `skipFrames` frames are rendered and left out.
inline EngineRender renderWith(std::string_view engine, const fs::path& path, double seconds,
                               std::size_t skipFrames = 0) {
    EngineRender out;
    SapLibrary library;
    if (!library.selectEngine(engine) || !library.LoadSapLibrary()) {
        out.error = "no engine " + std::string(engine);
        return out;
    }
    if (library.sapLoadMusicFile(path.c_str()) == nullptr) {
        out.error = library.lastError();
        return out;
    }
    const auto frames = static_cast<std::size_t>(seconds * kCompareRateHz) + skipFrames;
    out.pcm.assign(2 * frames, 0);
    constexpr std::size_t kChunk = 4096;
    for (std::size_t done = 0; done < frames; done += kChunk) {
        const std::size_t n = std::min(kChunk, frames - done);
        library.sapRenderBuffer(out.pcm.data() + 2 * done, static_cast<std::int32_t>(n));
    }
    std::string why;
    if (library.takeRenderFailure(why)) out.error = why;
    out.pcm.erase(out.pcm.begin(), out.pcm.begin() + std::ptrdiff_t(2 * skipFrames));
    return out;
}

// Our machine calls PLAYER as soon as INIT (or type C's set-up) returns; libgme calls it first a
// whole period later, and then every period as we do. So libgme's render is compared from one
// period on: the output frames of one player period (to the nearest frame).
inline std::size_t firstPeriodFrames(const SapHeader& header) {
    const double clockHz =
        header.ntsc ? atari::AtariMachine::kNtscClockHz : atari::AtariMachine::kPalClockHz;
    const double seconds =
        header.linesPerCall() * double(atari::AtariMachine::kCyclesPerLine) / clockHz;
    return static_cast<std::size_t>(std::lround(seconds * kCompareRateHz));
}

// Quieter than this (RMS of the mono mix around its mean, of 32768) is silence.
inline constexpr double kSilentLevel = 8;

// Root mean square of the mono mix around its mean: 0 for silence or a constant level.
inline double acLevel(const std::vector<std::int16_t>& stereo) {
    const std::size_t frames = stereo.size() / 2;
    if (frames == 0) return 0;
    double sum = 0, squares = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double m = 0.5 * (stereo[2 * i] + stereo[2 * i + 1]);
        sum += m;
        squares += m * m;
    }
    const double mean = sum / double(frames);
    return std::sqrt(std::max(0.0, squares / double(frames) - mean * mean));
}

// Log-magnitude spectrogram of the mono mix: Hann window of 1,024 samples every 882 (20 ms),
// bins 1..255 (up to 11 kHz; the DC bin left out), in dB above a floor 80 dB below the
// render's own peak, or above silence when that is higher (so every value is >= 0, and a silent
// frame is all zeros).
class Spectrogram {
public:
    static constexpr int kWindow = 1024;
    static constexpr int kHop = 882;
    static constexpr int kFirstBin = 1;
    static constexpr int kLastBin = 11000 * kWindow / kCompareRateHz;  // 255
    static constexpr int kBins = kLastBin - kFirstBin + 1;
    static constexpr double kRangeDb = 80;
    static constexpr double kSilenceDb = 0;  // power 1: a tone of amplitude 1/500

    explicit Spectrogram(const std::vector<std::int16_t>& stereo) {
        const std::size_t frames = stereo.size() / 2;
        float* in = fftwf_alloc_real(kWindow);
        fftwf_complex* out = fftwf_alloc_complex(kWindow / 2 + 1);
        const fftwf_plan plan = fftwf_plan_dft_r2c_1d(kWindow, in, out, FFTW_ESTIMATE);
        std::vector<float> hann(kWindow);
        for (int i = 0; i < kWindow; ++i) {
            hann[std::size_t(i)] =
                float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / double(kWindow)));
        }
        double peak = -1e300;
        for (std::size_t start = 0; start + kWindow <= frames; start += kHop) {
            for (int i = 0; i < kWindow; ++i) {
                const std::size_t f = start + std::size_t(i);
                in[i] = hann[std::size_t(i)] * 0.5f * float(stereo[2 * f] + stereo[2 * f + 1]);
            }
            fftwf_execute(plan);
            for (int bin = kFirstBin; bin <= kLastBin; ++bin) {
                const double power =
                    double(out[bin][0]) * out[bin][0] + double(out[bin][1]) * out[bin][1];
                const double db = 10 * std::log10(power + 1e-12);
                db_.push_back(db);
                peak = std::max(peak, db);
            }
        }
        fftwf_destroy_plan(plan);
        fftwf_free(out);
        fftwf_free(in);
        // Far below one step of the 16-bit output, sound or not, is silence.
        const double floor = std::max(peak - kRangeDb, kSilenceDb);
        for (double& v : db_) v = std::max(0.0, v - floor);
    }

    std::size_t frames() const { return db_.size() / kBins; }
    const double* frame(std::size_t index) const { return db_.data() + index * kBins; }

private:
    std::vector<double> db_;
};

struct Similarity {
    double mean = 0;         // cosine similarity averaged over the frames compared
    std::size_t frames = 0;  // frames where either render is not silent
};

// Frame by frame cosine similarity of the two spectrograms, over the frames where either one
// sounds (a frame silent in one render only counts as 0).
inline Similarity spectrogramSimilarity(const std::vector<std::int16_t>& a,
                                        const std::vector<std::int16_t>& b) {
    const Spectrogram sa(a), sb(b);
    Similarity result;
    double sum = 0;
    for (std::size_t f = 0; f < std::min(sa.frames(), sb.frames()); ++f) {
        const double* x = sa.frame(f);
        const double* y = sb.frame(f);
        double xy = 0, xx = 0, yy = 0;
        for (int i = 0; i < Spectrogram::kBins; ++i) {
            xy += x[i] * y[i];
            xx += x[i] * x[i];
            yy += y[i] * y[i];
        }
        if (xx == 0 && yy == 0) continue;
        ++result.frames;
        if (xx > 0 && yy > 0) sum += xy / std::sqrt(xx * yy);
    }
    if (result.frames > 0) result.mean = sum / double(result.frames);
    return result;
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace nebrik::test
