// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/SpectrumTap.h"

#include <bit>

namespace nebrik::audio {

// A power-of-two size lets a mask replace the modulo: 4096 frames ahead and a window of 2048 give
// 2 * 6144 = 12288, rounded up to 16384, mask 16383. mask_ is declared first, so it is ready when
// samples_ is sized.
SpectrumTap::SpectrumTap(std::size_t aheadFrames, std::size_t windowFrames)
    : mask_(std::bit_ceil(2 * (aheadFrames + windowFrames)) - 1),
      samples_(std::make_unique<std::atomic<float>[]>(mask_ + 1)) {
    for (std::size_t i = 0; i <= mask_; ++i) samples_[i].store(0.0f, std::memory_order_relaxed);
}

void SpectrumTap::write(std::uint64_t firstFrame, const float* interleavedStereo,
                        std::size_t frames) noexcept {
    // Announce the overwrite before doing it (seqlock writer side).
    writeLimit_.store(firstFrame + frames, std::memory_order_relaxed);
    // Keeps the raised limit ahead of the samples: a reader that copied a new sample sees the new
    // limit after its own fence.
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t i = 0; i < frames; ++i) {
        const float mono = 0.5f * (interleavedStereo[2 * i] + interleavedStereo[2 * i + 1]);
        samples_[(firstFrame + i) & mask_].store(mono, std::memory_order_relaxed);
    }
}

// Near the start the window is padded in front: endFrame 100 with count 256 gives 156 zeros, then
// frames 0 to 99.
bool SpectrumTap::read(std::uint64_t endFrame, float* mono, std::size_t count) const noexcept {
    const std::uint64_t first = endFrame >= count ? endFrame - count : 0;
    const std::size_t silentLead = static_cast<std::size_t>(count - (endFrame - first));
    for (std::size_t i = 0; i < silentLead; ++i) mono[i] = 0.0f;
    for (std::size_t i = silentLead; i < count; ++i) {
        mono[i] = samples_[(first + i - silentLead) & mask_].load(std::memory_order_relaxed);
    }
    // Keeps the sample loads above from moving past the limit check below.
    std::atomic_thread_fence(std::memory_order_acquire);
    // The slot of `first` is rewritten for frame first + size; anything below that is intact.
    return writeLimit_.load(std::memory_order_relaxed) <= first + mask_ + 1;
}

}  // namespace nebrik::audio
