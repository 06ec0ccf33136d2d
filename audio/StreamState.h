// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stream and its effects as shared between the control thread and the mixing thread.
// Threads: built and changed on the control thread, which publishes through atomic pointers
// (Stream::chain, EffectNode::pending) and retires what it replaces (see Reclaimer.h). The mixing
// thread only reads what is published; fields marked "mixing thread" belong to it alone.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AudioTypes.h"
#include "audio/fx/EffectProcessor.h"

namespace nebrik::audio {

inline constexpr std::size_t kMaxEffectsPerStream = 16;
inline constexpr std::size_t kMaxParamRecordBytes = 32;

// One accepted parameter record; a new one is made for every change, never edited in place.
struct ParamRecord {
    std::uint64_t version = 0;
    alignas(8) unsigned char bytes[kMaxParamRecordBytes] = {};
};

class EffectNode {
public:
    EffectNode(EffectHandle handle, EffectType type, std::unique_ptr<EffectProcessor> processor);
    ~EffectNode();
    EffectNode(const EffectNode&) = delete;
    EffectNode& operator=(const EffectNode&) = delete;

    EffectHandle handle() const { return handle_; }
    EffectType type() const { return type_; }

    // Control thread: the record in force (as last accepted).
    const ParamRecord& accepted() const { return accepted_; }
    // Control thread: makes `record` (already checked) the one the mixing thread applies before
    // its next block. Returns the record it replaces, to be retired.
    std::unique_ptr<ParamRecord> publishParameters(const void* record, std::size_t sizeBytes);

    // Mixing thread: applies a newly published record, then processes the block in place.
    void processBlock(float* interleavedStereo, std::size_t frames) noexcept;

private:
    const EffectHandle handle_;
    const EffectType type_;
    std::unique_ptr<EffectProcessor> processor_;
    ParamRecord accepted_;
    std::atomic<ParamRecord*> pending_{nullptr};  // owned by this node
    std::uint64_t appliedVersion_ = 0;            // mixing thread
};

// The effects of a stream in order of addition: an immutable snapshot.
struct EffectChain {
    std::size_t count = 0;
    std::array<EffectNode*, kMaxEffectsPerStream> nodes{};

    void process(float* interleavedStereo, std::size_t frames) const noexcept {
        for (std::size_t i = 0; i < count; ++i) nodes[i]->processBlock(interleavedStereo, frames);
    }
};

class Stream {
public:
    Stream(StreamHandle handle, StreamProc proc, void* user);
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    const StreamHandle handle;
    const StreamProc proc;
    void* const user;
    std::atomic<ChannelState> state{ChannelState::Stopped};

    // Mixing thread: the effects to run on this stream's sound, never null.
    const EffectChain& chain() const noexcept { return *chain_.load(std::memory_order_seq_cst); }

    // Control thread.
    const std::vector<std::unique_ptr<EffectNode>>& effects() const { return effects_; }
    bool hasRoomForEffect() const { return effects_.size() < kMaxEffectsPerStream; }
    // Appends an effect and publishes the new chain; returns the replaced chain to retire.
    std::unique_ptr<EffectChain> addEffect(std::unique_ptr<EffectNode> node);
    // Takes an effect out and publishes the new chain. `removedNode` receives the node (null when
    // `fx` is not on this stream); both results are to be retired.
    std::unique_ptr<EffectChain> removeEffect(EffectHandle fx,
                                              std::unique_ptr<EffectNode>& removedNode);
    EffectNode* findEffect(EffectHandle fx) const;

private:
    std::unique_ptr<EffectChain> publishChain();

    std::vector<std::unique_ptr<EffectNode>> effects_;  // order of addition
    std::unique_ptr<EffectChain> ownedChain_;
    std::atomic<const EffectChain*> chain_{nullptr};
};

}  // namespace nebrik::audio
