// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Comparing the sound the player wrote with what the decoder renders for the same subsong.
#include <cstddef>
#include <optional>
#include <string>

#include "e2e/PlayerProcess.h"

namespace nebrik::test {

// `seconds` of the given 0-based subsong of a fixture tune, rendered by the decoder directly.
Pcm renderReference(const std::string& tune, int song, double seconds);
// First frame at or after `from` whose samples are not both zero.
std::optional<std::size_t> firstSoundFrame(const Pcm& pcm, std::size_t from = 0);
// Whether `frames` frames of the reference from r0 follow in `heard` from h0, each sample within
// `tolerance`, allowing for runs of silent frames the output inserted when it ran dry (an
// underrun on a loaded machine delays the sound but must not change it). `gapFrames` gets the
// number of inserted silent frames.
bool followsWithGaps(const Pcm& heard, std::size_t h0, const Pcm& ref, std::size_t r0,
                     std::size_t frames, int tolerance, std::size_t* gapFrames = nullptr);
// Frame offset in `haystack` where the `frames` frames of `needle` from frame n0 appear
// (each sample within `tolerance`), if they do.
std::optional<std::size_t> findFrames(const Pcm& haystack, const Pcm& needle, std::size_t n0,
                                      std::size_t frames, int tolerance = 2);
// Where in `heard` (searched from frame `from`) the sound of the tune's subsong begins, if it
// plays: its onset out of silence, matched over `frames` frames. A busy machine may let the
// output run dry in the first moments, which breaks one match, so stretches a little later are
// tried too.
std::optional<std::size_t> soundStartOf(const Pcm& heard, const std::string& tune, int song,
                                        std::size_t from, std::size_t frames);
bool isSilent(const Pcm& pcm, std::size_t fromFrame, std::size_t toFrame);
// Least-squares gain g with a ≈ g * b over the range, and the relative residual.
struct GainFit {
    double gain;
    double residual;
};
GainFit fitGain(const Pcm& a, std::size_t a0, const Pcm& b, std::size_t b0, std::size_t frames);
// The best fit of a's frames from a0 against b from any of b0 - maxShift .. b0 (the heard sound
// can only lag behind the reference, by the silence an underrun inserted).
GainFit bestGainFit(const Pcm& a, std::size_t a0, const Pcm& b, std::size_t b0, std::size_t frames,
                    std::size_t maxShift);

}  // namespace nebrik::test
