// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/AudioMatch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "decoder/SapLibrary.h"
#include "support/TestPaths.h"

namespace nebrik::test {

// Compares recorded stereo sound with a reference rendered from the tune itself. Samples are
// interleaved: frame f occupies elements 2f and 2f + 1, and positions and lengths are passed in
// frames. soundStartOf ties the parts together by rendering a reference, finding its first sound
// and searching the recording for it; the other checks cover runs with dropouts, silence and
// level. A reference that cannot be loaded comes back empty.
Pcm renderReference(const std::string& tune, int song, double seconds) {
    SapLibrary sap;
    Pcm pcm(std::size_t(seconds * 44100) * 2);
    if (!sap.LoadSapLibrary() || sap.sapLoadMusicFile(tunePath(tune).c_str()) == nullptr) return {};
    sap.sapPlaySong(song);
    sap.sapRenderBuffer(pcm.data(), std::int32_t(pcm.size() / 2));
    return pcm;
}

std::optional<std::size_t> firstSoundFrame(const Pcm& pcm, std::size_t from) {
    for (std::size_t f = from; f * 2 + 1 < pcm.size(); ++f)
        if (pcm[f * 2] != 0 || pcm[f * 2 + 1] != 0) return f;
    return std::nullopt;
}

// Each heard frame must match the next reference frame or be entirely zero, which counts as a gap:
// heard 5, 0, 7 follows reference 5, 7 with one gap. A match is tried first, so silence in the
// reference is no gap.
bool followsWithGaps(const Pcm& heard, std::size_t h0, const Pcm& ref, std::size_t r0,
                     std::size_t frames, int tolerance, std::size_t* gapFrames) {
    std::size_t gaps = 0;
    std::size_t h = h0;
    for (std::size_t r = r0; r < r0 + frames; ++r, ++h) {
        // h advances during gaps too, so a recording that never resumes ends here.
        if ((h + 1) * 2 > heard.size() || (r + 1) * 2 > ref.size()) return false;
        const int dl = std::abs(int(heard[h * 2]) - int(ref[r * 2]));
        const int dr = std::abs(int(heard[h * 2 + 1]) - int(ref[r * 2 + 1]));
        if (dl <= tolerance && dr <= tolerance) continue;
        if (heard[h * 2] != 0 || heard[h * 2 + 1] != 0) return false;
        ++gaps;
        --r;  // the same reference frame is still due
    }
    if (gapFrames != nullptr) *gapFrames = gaps;
    return true;
}

std::optional<std::size_t> findFrames(const Pcm& haystack, const Pcm& needle, std::size_t n0,
                                      std::size_t frames, int tolerance) {
    if ((n0 + frames) * 2 > needle.size()) return std::nullopt;
    const std::size_t hayFrames = haystack.size() / 2;
    for (std::size_t h = 0; h + frames <= hayFrames; ++h) {
        std::size_t i = 0;
        for (; i < frames * 2; ++i)
            if (std::abs(int(haystack[h * 2 + i]) - int(needle[n0 * 2 + i])) > tolerance) break;
        if (i == frames * 2) return h;
    }
    return std::nullopt;
}

bool isSilent(const Pcm& pcm, std::size_t fromFrame, std::size_t toFrame) {
    if (toFrame * 2 > pcm.size()) return false;
    return std::all_of(pcm.begin() + std::ptrdiff_t(fromFrame * 2),
                       pcm.begin() + std::ptrdiff_t(toFrame * 2),
                       [](std::int16_t s) { return s == 0; });
}

// Least-squares fit of a = gain * b. The residual is relative to the energy of b; a silent b gives
// gain 0 and residual 1. Both ranges must lie inside their buffers.
GainFit fitGain(const Pcm& a, std::size_t a0, const Pcm& b, std::size_t b0, std::size_t frames) {
    double ab = 0, bb = 0;
    for (std::size_t i = 0; i < frames * 2; ++i) {
        ab += double(a[a0 * 2 + i]) * b[b0 * 2 + i];
        bb += double(b[b0 * 2 + i]) * b[b0 * 2 + i];
    }
    const double gain = bb > 0 ? ab / bb : 0;
    double err = 0;
    for (std::size_t i = 0; i < frames * 2; ++i) {
        const double d = a[a0 * 2 + i] - gain * b[b0 * 2 + i];
        err += d * d;
    }
    return {gain, bb > 0 ? std::sqrt(err / bb) : 1.0};
}

GainFit bestGainFit(const Pcm& a, std::size_t a0, const Pcm& b, std::size_t b0, std::size_t frames,
                    std::size_t maxShift) {
    GainFit best{0, 1e9};
    // Stopping at b0 keeps the unsigned start from wrapping.
    for (std::size_t shift = 0; shift <= maxShift && shift <= b0; ++shift) {
        const GainFit fit = fitGain(a, a0, b, b0 - shift, frames);
        if (fit.residual < best.residual) best = fit;
        if (best.residual < 0.01) break;
    }
    return best;
}

std::optional<std::size_t> soundStartOf(const Pcm& heard, const std::string& tune, int song,
                                        std::size_t from, std::size_t frames) {
    const Pcm ref = renderReference(tune, song, 1.0);
    const std::optional<std::size_t> onset = firstSoundFrame(ref);
    if (!onset || from >= heard.size() / 2) return std::nullopt;
    const Pcm tail(heard.begin() + std::ptrdiff_t(2 * from), heard.end());
    // If the opening was damaged, up to three later stretches are tried and the start is counted
    // back: with 1000 skipped, a match at 5000 and from = 200, the result is 4200.
    for (std::size_t skipped = 0; skipped <= 3 * frames; skipped += frames) {
        const std::optional<std::size_t> at = findFrames(tail, ref, *onset + skipped, frames);
        if (at && *at >= skipped) return *at - skipped + from;
    }
    return std::nullopt;
}

}  // namespace nebrik::test
