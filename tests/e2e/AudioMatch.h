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
// Largest sample difference between `frames` frames of a (from frame a0) and b (from b0).
int maxDifference(const Pcm& a, std::size_t a0, const Pcm& b, std::size_t b0, std::size_t frames);
// Frame offset in `haystack` where the `frames` frames of `needle` from frame n0 appear
// (each sample within `tolerance`), if they do.
std::optional<std::size_t> findFrames(const Pcm& haystack, const Pcm& needle, std::size_t n0,
                                      std::size_t frames, int tolerance = 2);
bool isSilent(const Pcm& pcm, std::size_t fromFrame, std::size_t toFrame);
// Least-squares gain g with a ≈ g * b over the range, and the relative residual.
struct GainFit {
    double gain;
    double residual;
};
GainFit fitGain(const Pcm& a, std::size_t a0, const Pcm& b, std::size_t b0, std::size_t frames);

}  // namespace nebrik::test
