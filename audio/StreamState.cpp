// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/StreamState.h"

#include <algorithm>
#include <cstring>

namespace nebrik::audio {

EffectNode::EffectNode(EffectHandle handle, EffectType type,
                       std::unique_ptr<EffectProcessor> processor)
    : handle_(handle), type_(type), processor_(std::move(processor)) {}

// Relaxed is enough because the mixing thread must already be done with the node.
EffectNode::~EffectNode() { delete pending_.load(std::memory_order_relaxed); }

std::unique_ptr<ParamRecord> EffectNode::publishParameters(const void* record,
                                                           std::size_t sizeBytes) {
    auto next = std::make_unique<ParamRecord>();
    // The first record gets version 1, which differs from the initial appliedVersion_ of 0 and so
    // is applied.
    next->version = accepted_.version + 1;
    std::memcpy(next->bytes, record, std::min(sizeBytes, kMaxParamRecordBytes));
    accepted_ = *next;
    // The mixing thread may still be reading the replaced record, so it is handed back rather than
    // deleted here; the first call returns null.
    return std::unique_ptr<ParamRecord>(
        pending_.exchange(next.release(), std::memory_order_seq_cst));
}

void EffectNode::processBlock(float* interleavedStereo, std::size_t frames) noexcept {
    // Versions, not addresses: a new record may reuse the address of a deleted one.
    const ParamRecord* pending = pending_.load(std::memory_order_seq_cst);
    // The record stays in pending_ after use, and the version check keeps it from being applied
    // again on later blocks. Of several published between two blocks, only the newest takes
    // effect.
    if (pending && pending->version != appliedVersion_) {
        processor_->setParameters(pending->bytes);
        appliedVersion_ = pending->version;
    }
    processor_->process(interleavedStereo, frames);
}

Stream::Stream(StreamHandle handle_, StreamProc proc_, void* user_)
    : handle(handle_), proc(proc_), user(user_) {
    // Publishes an empty chain, so chain() has something to dereference before the first effect is
    // added.
    publishChain();
}

std::unique_ptr<EffectChain> Stream::publishChain() {
    auto next = std::make_unique<EffectChain>();
    // There is no bounds check here: hasRoomForEffect() must hold before addEffect(), as a chain
    // has 16 places.
    for (const auto& node : effects_) next->nodes[next->count++] = node.get();
    chain_.store(next.get(), std::memory_order_seq_cst);
    std::swap(next, ownedChain_);
    return next;
}

std::unique_ptr<EffectChain> Stream::addEffect(std::unique_ptr<EffectNode> node) {
    effects_.push_back(std::move(node));
    return publishChain();
}

std::unique_ptr<EffectChain> Stream::removeEffect(EffectHandle fx,
                                                  std::unique_ptr<EffectNode>& removedNode) {
    const auto it = std::find_if(effects_.begin(), effects_.end(),
                                 [fx](const auto& node) { return node->handle() == fx; });
    if (it == effects_.end()) return nullptr;
    // The old chain still points to this node, so the node must outlive the block the mixing
    // thread may be in.
    removedNode = std::move(*it);
    effects_.erase(it);
    return publishChain();
}

EffectNode* Stream::findEffect(EffectHandle fx) const {
    for (const auto& node : effects_) {
        if (node->handle() == fx) return node.get();
    }
    return nullptr;
}

}  // namespace nebrik::audio
