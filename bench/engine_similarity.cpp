// SPDX-License-Identifier: GPL-3.0-or-later
// nebrik-similarity: our engine beside libgme on the shared tunes, through the player's decoder.
//  1. Where libgme is a fair reference (type B and C at PAL, none of WSYNC, VCOUNT, RANDOM and
//     two-tone in the time compared): the similarity of the two renders' log-magnitude
//     spectrograms per tune (cosine per 20 ms frame, averaged over the frames that sound), then
//     the median and the lowest. Tunes left out are listed with the reason.
//  2. NTSC tunes: the pitch of our render against libgme's (which plays them at the PAL clock)
//     and how often our machine calls their player each second.
// Usage: nebrik-similarity [SECONDS] (20 by default). Prints figures; asserts nothing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/EngineComparison.h"

namespace {

using namespace nebrik::test;

const char* reasonLeftOut(const TuneScan& scan) {
    if (!scan.header) return "not a SAP file";
    if (!scan.error.empty()) return "stops on our machine";
    if (scan.header->type != 'B' && scan.header->type != 'C') return "type D, S or R";
    if (scan.header->ntsc) return "NTSC";
    if (scan.accesses.wsyncWrites) return "WSYNC";
    if (scan.accesses.vcountReads) return "VCOUNT";
    if (scan.accesses.randomReads) return "RANDOM";
    if (scan.accesses.twoToneWrites) return "two-tone";
    return nullptr;
}

// Long-term power spectrum of the mono mix: Hann windows of 16,384 samples, half overlapping.
std::vector<double> longTermSpectrum(const std::vector<std::int16_t>& stereo) {
    constexpr int kN = 16384;
    std::vector<double> power(kN / 2 + 1, 0.0);
    float* in = fftwf_alloc_real(kN);
    fftwf_complex* out = fftwf_alloc_complex(kN / 2 + 1);
    const fftwf_plan plan = fftwf_plan_dft_r2c_1d(kN, in, out, FFTW_ESTIMATE);
    const std::size_t frames = stereo.size() / 2;
    for (std::size_t start = 0; start + kN <= frames; start += kN / 2) {
        for (int i = 0; i < kN; ++i) {
            const std::size_t f = start + std::size_t(i);
            const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kN);
            in[i] = float(hann * 0.5 * (stereo[2 * f] + stereo[2 * f + 1]));
        }
        fftwf_execute(plan);
        for (int k = 0; k <= kN / 2; ++k) {
            power[std::size_t(k)] += double(out[k][0]) * out[k][0] + double(out[k][1]) * out[k][1];
        }
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
    for (double& p : power) p = std::log10(p + 1e-3);
    return power;
}

// The factor r for which ours(f) best matches theirs(f / r) between 100 Hz and 5 kHz
// (correlation of log spectra, r searched in steps of 0.0001).
double pitchRatio(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& theirs) {
    const std::vector<double> a = longTermSpectrum(ours), b = longTermSpectrum(theirs);
    const double binHz = double(kCompareRateHz) / 16384;
    const auto first = std::size_t(100 / binHz), last = std::size_t(5000 / binHz);
    double best = 1, bestScore = -1e300;
    for (double r = 0.97; r <= 1.05; r += 0.0001) {
        double sa = 0, sb = 0, sab = 0, saa = 0, sbb = 0;
        const double n = double(last - first);
        for (std::size_t k = first; k < last; ++k) {
            const double pos = double(k) / r;  // where our bin k lies in their spectrum
            const auto j = std::size_t(pos);
            const double t = pos - double(j);
            const double y = b[j] * (1 - t) + b[j + 1] * t;
            sa += a[k];
            sb += y;
            sab += a[k] * y;
            saa += a[k] * a[k];
            sbb += y * y;
        }
        const double score =
            (sab - sa * sb / n) / std::sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
        if (score > bestScore) {
            bestScore = score;
            best = r;
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    const std::vector<fs::path> tunes = sharedTunes();
    if (tunes.empty() || seconds <= 0) {
        std::fprintf(stderr, "no shared tunes at %s (or a bad time)\n", samplesDir().c_str());
        return 1;
    }
    std::printf("Spectrogram similarity, nebrik against libgme, %.0f s of the default subsong\n",
                seconds);
    std::printf("%-82s %s\n", "tune", "similarity");
    std::vector<double> values;
    std::vector<std::string> leftOut;
    std::vector<fs::path> ntsc;
    for (const fs::path& tune : tunes) {
        const TuneScan scan = scanTune(tune, seconds);
        if (scan.header && scan.header->ntsc && scan.error.empty()) ntsc.push_back(tune);
        if (const char* why = reasonLeftOut(scan)) {
            leftOut.push_back(tune.filename().string() + ": " + why);
            continue;
        }
        const EngineRender ours = renderWith("nebrik", tune, seconds);
        const EngineRender theirs =
            renderWith("libgme", tune, seconds, firstPeriodFrames(*scan.header));
        if (!theirs.error.empty() || !ours.error.empty()) {
            leftOut.push_back(
                tune.filename().string() + ": " +
                (theirs.error.empty() ? "nebrik: " + ours.error : "libgme: " + theirs.error));
            continue;
        }
        if (acLevel(theirs.pcm) < kSilentLevel) {
            leftOut.push_back(tune.filename().string() + ": libgme silent");
            continue;
        }
        const Similarity s = spectrogramSimilarity(ours.pcm, theirs.pcm);
        values.push_back(s.mean);
        std::printf("%-82s %.3f\n", tune.filename().c_str(), s.mean);
        std::fflush(stdout);
    }
    if (!values.empty()) {
        std::printf("%zu tunes: median %.3f, lowest %.3f\n", values.size(), median(values),
                    *std::min_element(values.begin(), values.end()));
    }
    std::printf("\nLeft out (%zu):\n", leftOut.size());
    for (const std::string& line : leftOut) std::printf("  %s\n", line.c_str());

    std::printf(
        "\nNTSC tunes: pitch against libgme (expected %.4f) and player calls a second\n",
        nebrik::atari::AtariMachine::kNtscClockHz / nebrik::atari::AtariMachine::kPalClockHz);
    std::printf("%-82s %8s %10s %s\n", "tune", "pitch", "calls/s", "(FASTPLAY lines)");
    for (const fs::path& tune : ntsc) {
        const TuneScan scan = scanTune(tune, seconds);
        const double lines = scan.header->linesPerCall();
        const EngineRender ours = renderWith("nebrik", tune, seconds);
        const EngineRender theirs = renderWith("libgme", tune, seconds);
        const double calls = scan.burstsPerSecond;
        if (!theirs.error.empty() || !ours.error.empty()) {
            std::printf("%-82s %8s %10.2f (%.0f) %s\n", tune.filename().c_str(), "-", calls, lines,
                        (theirs.error + ours.error).c_str());
            continue;
        }
        std::printf("%-82s %8.4f %10.2f (%.0f)\n", tune.filename().c_str(),
                    pitchRatio(ours.pcm, theirs.pcm), calls, lines);
    }
    return 0;
}
