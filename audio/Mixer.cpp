// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/Mixer.h"

#include <algorithm>
#include <cstring>

#include "audio/AudioTypes.h"
#include "audio/PcmConvert.h"
#include "audio/StreamState.h"

namespace nebrik::audio {

// tap_ can be sized from ring_ because ring_ is declared first in the class. The ring's rounded
// capacity counts, not the request: 1000 frames become four blocks, 1024 frames, and the tap is
// given 1280.
Mixer::Mixer(std::size_t ringFrames, std::size_t spectrumHeldFrames)
    : ring_(ringFrames), tap_(ring_.capacityFrames() + kBlockFrames, spectrumHeldFrames) {}

void Mixer::setPlaying(Stream* stream, bool flush) noexcept {
    // Without a flush the generation stays the same, so blocks already in the ring are still
    // played before the new stream's sound.
    if (!flush) {
        playing_.store(stream, std::memory_order_seq_cst);
        return;
    }
    // The odd value in between marks the switch. From 4 it goes to 5, the pointer changes, then it
    // becomes 6; blocks tagged 4 are then older than the current generation and get dropped.
    const std::uint64_t epoch = epoch_.load(std::memory_order_relaxed);
    epoch_.store(epoch + 1, std::memory_order_seq_cst);
    playing_.store(stream, std::memory_order_seq_cst);
    epoch_.store(epoch + 2, std::memory_order_seq_cst);
}

bool Mixer::produceBlock() noexcept {
    if (!running_.load(std::memory_order_acquire)) return false;
    MixRing::Block* block = ring_.writableBlock();
    if (!block) return false;

    // Entered before the stream pointer is loaded, so every use of the stream lies inside the
    // marked span.
    activity_.enterBlock();
    const std::uint64_t epoch = epoch_.load(std::memory_order_seq_cst);
    Stream* stream = playing_.load(std::memory_order_seq_cst);
    // Refuses an odd generation, one that changed around the pointer load, and a null stream. The
    // block is then not committed, and the next call gets the same slot again.
    const bool consistent =
        (epoch & 1) == 0 && epoch == epoch_.load(std::memory_order_seq_cst) && stream;
    if (consistent) {
        pullStream(*stream, block->samples);
        stream->chain().process(block->samples, kBlockFrames);
        // Must come before commit(), which advances nextWriteFrame() and lets the consumer take
        // the block.
        tap_.write(ring_.nextWriteFrame(), block->samples, kBlockFrames);
        block->epoch = epoch;
        ring_.commit();
    }
    activity_.leaveBlock();
    return consistent;
}

void Mixer::pullStream(Stream& stream, float* interleavedStereo) noexcept {
    constexpr std::uint32_t kBlockBytes = kBlockFrames * kBytesPerFrame;
    // The clamp keeps the silence length below from wrapping if the callback reports more than
    // 1024 bytes. An answer of 1000 leaves 24 bytes, or 6 frames, of silence.
    const std::uint32_t written =
        std::min(stream.proc(stream.handle, pcm_, kBlockBytes, stream.user), kBlockBytes);
    // A short answer does not end the stream: the rest of the block is silence.
    std::memset(reinterpret_cast<unsigned char*>(pcm_) + written, 0, kBlockBytes - written);
    pcmToFloat(pcm_, interleavedStereo, kBlockFrames * 2);
}

// Example: with 10000 frames handed over, the last 441 of them 5 ms ago, 220 have played, so the
// result is 10000 - 441 + 220 = 9779.
std::uint64_t Mixer::heardFramesAt(std::uint64_t nowNs) const noexcept {
    const std::uint64_t atNs = deliveredAtNs_.load(std::memory_order_acquire);
    const std::uint64_t frames = deliveredFrames_.load(std::memory_order_relaxed);
    const std::uint64_t end = heardFrames();
    if (frames == 0 || end < frames) return end;
    // Capped, so that a long pause cannot overflow the product below.
    constexpr std::uint64_t kLongestNs = 10'000'000'000u;
    const std::uint64_t elapsedNs = nowNs > atNs ? std::min(nowNs - atNs, kLongestNs) : 0;
    // A pair read across a delivery is off by at most that one buffer, for one analyser frame.
    const std::uint64_t played = std::min<std::uint64_t>(
        frames, elapsedNs * static_cast<std::uint64_t>(kSampleRate) / 1'000'000'000u);
    return end - frames + played;
}

void Mixer::dropStaleBlocks() noexcept {
    const std::uint64_t epoch = epoch_.load(std::memory_order_acquire);
    bool dropped = false;
    while (const MixRing::Block* block = ring_.readableBlock()) {
        // Blocks lie in the order they were made, so the first current one ends the search.
        if (block->epoch >= epoch) break;
        // The block being dropped may have been partly played; its offset must not carry over to
        // the next one.
        readOffsetFrames_ = 0;
        ring_.release();
        dropped = true;
    }
    if (dropped) heardFrames_.store(ring_.readFrame(), std::memory_order_release);
}

void Mixer::deliver(std::int16_t* out, std::size_t frames) noexcept {
    std::size_t done = 0;
    if (running_.load(std::memory_order_acquire)) {
        dropStaleBlocks();
        while (done < frames) {
            const MixRing::Block* block = ring_.readableBlock();
            if (!block) break;  // underrun
            // A request need not match the block size: 441 frames from a fresh block take 256,
            // then 185, and the next call resumes at offset 185.
            const std::size_t n = std::min(frames - done, kBlockFrames - readOffsetFrames_);
            writeWithVolume(block->samples + 2 * readOffsetFrames_, out + 2 * done, n);
            done += n;
            readOffsetFrames_ += n;
            if (readOffsetFrames_ == kBlockFrames) {
                readOffsetFrames_ = 0;
                ring_.release();
            }
        }
        heardFrames_.store(ring_.readFrame() + readOffsetFrames_, std::memory_order_release);
        // Running dry with no stream set is ordinary silence and is not counted.
        if (done < frames && playing_.load(std::memory_order_relaxed)) {
            underruns_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // Fills whatever was not delivered, which is the whole buffer when the mixer is stopped.
    std::fill(out + 2 * done, out + 2 * frames, std::int16_t{0});
}

void Mixer::writeWithVolume(const float* in, std::int16_t* out, std::size_t frames) noexcept {
    const float target = static_cast<float>(volume_.load(std::memory_order_relaxed)) / 100.0f;
    std::size_t i = 0;
    if (gain_ != target) {
        constexpr float kStep = 1.0f / kVolumeRampFrames;
        for (; i < frames && gain_ != target; ++i) {
            // The clamp makes the gain land exactly on the target, which ends the loop. From 1.0
            // to 0.5 takes 128 frames, and both channels of a frame share one gain.
            gain_ =
                gain_ < target ? std::min(gain_ + kStep, target) : std::max(gain_ - kStep, target);
            out[2 * i] = floatToPcm(in[2 * i] * gain_);
            out[2 * i + 1] = floatToPcm(in[2 * i + 1] * gain_);
        }
    }
    // The rest goes out at the settled gain; the count is zero if the glide used up the buffer,
    // and the next call continues it from gain_.
    scaleToPcm(in + 2 * i, gain_, out + 2 * i, 2 * (frames - i));
}

}  // namespace nebrik::audio
