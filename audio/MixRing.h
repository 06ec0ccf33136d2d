// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Mixed sound on its way from the mixing thread to the device: a lock-free single-producer,
// single-consumer ring of fixed-size blocks, all memory reserved at construction.
// Threads: writableBlock/commit on the producer (mixing thread) only; readableBlock/release on
// the consumer (device callback, or renderMix) only.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace nebrik::audio {

class MixRing {
public:
    static constexpr std::size_t kBlockFrames = 256;

    struct Block {
        // Flush generation the block was made in; the consumer drops blocks of an older one.
        std::uint64_t epoch = 0;
        float samples[kBlockFrames * 2] = {};  // interleaved stereo, nominal -1..1
    };

    // capacityFrames is rounded up to whole blocks, at least two.
    explicit MixRing(std::size_t capacityFrames)
        : blockCount_(std::max<std::size_t>(2, (capacityFrames + kBlockFrames - 1) / kBlockFrames)),
          blocks_(std::make_unique<Block[]>(blockCount_)) {}

    std::size_t capacityFrames() const { return blockCount_ * kBlockFrames; }

    // Producer: the next free block, or nullptr when the ring is full.
    Block* writableBlock() noexcept {
        const std::uint64_t write = writeIndex_.load(std::memory_order_relaxed);
        if (write - readIndex_.load(std::memory_order_acquire) >= blockCount_) return nullptr;
        return &blocks_[write % blockCount_];
    }
    // Producer: hands the block from writableBlock() to the consumer. Returns its first frame's
    // absolute position in the produced sound.
    std::uint64_t commit() noexcept {
        const std::uint64_t write = writeIndex_.load(std::memory_order_relaxed);
        writeIndex_.store(write + 1, std::memory_order_release);
        return write * kBlockFrames;
    }
    // Producer: absolute position of the first frame of the next block to be written.
    std::uint64_t nextWriteFrame() const noexcept {
        return writeIndex_.load(std::memory_order_relaxed) * kBlockFrames;
    }

    // Consumer: the oldest filled block, or nullptr when the ring is empty.
    const Block* readableBlock() const noexcept {
        const std::uint64_t read = readIndex_.load(std::memory_order_relaxed);
        if (read == writeIndex_.load(std::memory_order_acquire)) return nullptr;
        return &blocks_[read % blockCount_];
    }
    // Consumer: absolute position of the first frame of the block readableBlock() returns.
    std::uint64_t readFrame() const noexcept {
        return readIndex_.load(std::memory_order_relaxed) * kBlockFrames;
    }
    // Consumer: gives the oldest block back to the producer.
    void release() noexcept {
        readIndex_.store(readIndex_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

private:
    const std::size_t blockCount_;
    std::unique_ptr<Block[]> blocks_;
    alignas(64) std::atomic<std::uint64_t> writeIndex_{0};
    alignas(64) std::atomic<std::uint64_t> readIndex_{0};
};

}  // namespace nebrik::audio
