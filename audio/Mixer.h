// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two halves of the sound path. The producer pulls the playing stream, runs its effects,
// feeds the spectrum tap and fills the ring; the consumer copies from the ring, applies the
// master volume and fills silence on an underrun.
// Threads: produceBlock() on the mixing thread (or the control thread in renderMix); deliver()
// on the device callback (or the control thread in renderMix); the rest on the control thread.
// Neither half allocates, locks or waits.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "audio/MixRing.h"
#include "audio/Reclaimer.h"
#include "audio/SpectrumTap.h"

namespace nebrik::audio {

class Stream;

class Mixer {
public:
    static constexpr std::size_t kBlockFrames = MixRing::kBlockFrames;
    // Longest a volume change takes to glide in (a full 0..100 sweep), so it does not click.
    static constexpr std::size_t kVolumeRampFrames = 256;

    // `spectrumHeldFrames`: how far back from where the listener is the spectrum tap must keep
    // the sound (at least one analyser window).
    Mixer(std::size_t ringFrames, std::size_t spectrumHeldFrames);

    // Control thread.
    void setRunning(bool running) noexcept { running_.store(running, std::memory_order_release); }
    // Makes `stream` (or nothing) the one pulled. With flush, what the ring holds is dropped.
    void setPlaying(Stream* stream, bool flush) noexcept;
    Stream* playing() const noexcept { return playing_.load(std::memory_order_relaxed); }
    void setVolume(int volume) noexcept { volume_.store(volume, std::memory_order_relaxed); }
    const MixActivity& activity() const noexcept { return activity_; }
    const SpectrumTap& tap() const noexcept { return tap_; }
    // Absolute position of the next frame the device will play; the tap is heard up to here.
    std::uint64_t heardFrames() const noexcept {
        return heardFrames_.load(std::memory_order_acquire);
    }
    // The frame the listener hears at `nowNs` (steady clock): the device plays the buffer it
    // took last over that buffer's length, so the position moves on smoothly between device
    // callbacks instead of jumping a whole buffer at each. Without noted deliveries (no device)
    // it is heardFrames().
    std::uint64_t heardFramesAt(std::uint64_t nowNs) const noexcept;
    // Device buffers that came up short (filled with silence) while a stream was playing.
    std::uint64_t underruns() const noexcept { return underruns_.load(std::memory_order_relaxed); }

    // Producer: makes one block. False when there is nothing to do (stopped, nothing playing,
    // ring full).
    bool produceBlock() noexcept;

    // Consumer: fills `frames` 16-bit stereo frames.
    void deliver(std::int16_t* out, std::size_t frames) noexcept;
    // Consumer (device callback only): the buffer just filled by deliver() starts playing at
    // `atNs` (steady clock).
    void noteDelivery(std::uint64_t atNs, std::size_t frames) noexcept {
        deliveredFrames_.store(frames, std::memory_order_relaxed);
        deliveredAtNs_.store(atNs, std::memory_order_release);
    }
    // Consumer: drops the blocks made before the last flush, so fresh sound follows at once.
    // The control thread may call it too, while it holds the consumer still (device paused or
    // locked, or no device).
    void dropStaleBlocks() noexcept;

private:
    void pullStream(Stream& stream, float* interleavedStereo) noexcept;
    void writeWithVolume(const float* in, std::int16_t* out, std::size_t frames) noexcept;

    MixRing ring_;
    SpectrumTap tap_;
    MixActivity activity_;
    std::atomic<bool> running_{false};
    std::atomic<Stream*> playing_{nullptr};
    // Flush generation, odd while the control thread is switching streams (seqlock style), so
    // the producer tags each block with a generation consistent with the stream it pulled.
    std::atomic<std::uint64_t> epoch_{0};
    std::atomic<int> volume_{100};
    std::atomic<std::uint64_t> heardFrames_{0};
    std::atomic<std::uint64_t> deliveredAtNs_{0};
    std::atomic<std::size_t> deliveredFrames_{0};  // 0: no device timing noted
    std::atomic<std::uint64_t> underruns_{0};

    // Producer only.
    std::int16_t pcm_[kBlockFrames * 2] = {};
    // Consumer only.
    std::size_t readOffsetFrames_ = 0;
    float gain_ = 1.0f;
};

}  // namespace nebrik::audio
