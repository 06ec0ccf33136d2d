// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound as heard, mixed to mono, kept by absolute frame position so the analyser can take
// the samples that end where the device has got to.
// Threads: write() on the mixing thread; read() on the control thread. Lock-free: the reader
// checks afterwards that the writer has not overwritten what it copied.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace nebrik::audio {

class SpectrumTap {
public:
    // Must hold what the producer may run ahead of the device (the ring) plus one window.
    explicit SpectrumTap(std::size_t aheadFrames, std::size_t windowFrames);

    // Mixing thread: stores `frames` stereo frames starting at absolute position `firstFrame`.
    void write(std::uint64_t firstFrame, const float* interleavedStereo,
               std::size_t frames) noexcept;

    // Control thread: copies the `count` mono samples ending just before `endFrame` (positions
    // before 0 read as silence). False when the writer overwrote them during the copy.
    [[nodiscard]] bool read(std::uint64_t endFrame, float* mono, std::size_t count) const noexcept;

private:
    std::size_t mask_;
    std::unique_ptr<std::atomic<float>[]> samples_;
    std::atomic<std::uint64_t> writeLimit_{0};  // no slot for a frame at or past it is written
};

}  // namespace nebrik::audio
