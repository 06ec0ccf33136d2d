// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/RandomList.h"

#include <bit>
#include <unordered_map>

namespace nebrik {

namespace {

// Keeps a sequence with gaps in three parallel structures: values in slots_, flags in live_ and
// counts of live slots in tree_. Appending extends all three; a draw turns a random rank into a
// slot by descending the tree, and the removal that follows clears the flag and lowers the counts.
// When gaps outnumber live slots in a large enough sequence, compaction closes them and rebuilds
// the tree, which changes slot numbers but not the order.
constexpr std::uint32_t kMultiplier = 134775813u;  // 0x08088405
// Below this many slots compaction is not worth its pass.
constexpr std::size_t kMinSlotsToCompact = 64;

std::size_t lowBit(std::size_t i) { return i & (~i + 1); }

}  // namespace

std::size_t TRandomList::NextIndex(std::uint32_t& state, std::size_t n) {
    state = state * kMultiplier + 1u;
    return static_cast<std::size_t>((static_cast<std::uint64_t>(state) * n) >> 32);
}

void TRandomList::AddRange(Value low, Value high) {
    if (high < low) return;
    // Counted in 64 bits because the range 0 to 0xFFFFFFFF holds 2^32 values, one more than Value
    // can express.
    const std::uint64_t count = std::uint64_t{high} - low + 1;
    slots_.reserve(slots_.size() + count);
    for (std::uint64_t i = 0; i < count; ++i) AddValue(static_cast<Value>(low + i));
}

void TRandomList::AddValue(Value value) {
    slots_.push_back(value);
    live_.push_back(1);
    // The new node covers the slots (i - lowBit(i), i]; its children already hold their sums.
    const std::size_t i = slots_.size();
    std::uint32_t sum = 1;
    // For i = 8 this visits nodes 7, 6 and 4, which cover slots 7, 5 to 6 and 1 to 4; the initial
    // 1 is the new slot itself.
    for (std::size_t child = i - 1, stop = i - lowBit(i); child > stop; child -= lowBit(child)) {
        sum += tree_[child];
    }
    tree_.push_back(sum);
    ++liveCount_;
}

std::int64_t TRandomList::PickRandom() {
    if (liveCount_ == 0) return -1;
    const std::size_t rank = NextIndex(randomState_, liveCount_);
    const std::size_t slot = SlotOfRank(rank);
    // Read before the removal, which may compact the sequence and so renumber the slots.
    const Value value = slots_[slot];
    RemoveSlot(slot);
    return value;
}

bool TRandomList::RemoveValue(Value value) {
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        if (live_[slot] && slots_[slot] == value) {
            RemoveSlot(slot);
            return true;
        }
    }
    return false;
}

std::size_t TRandomList::RemoveValues(std::span<const Value> values) {
    if (values.empty() || liveCount_ == 0) return 0;
    // Removing "the first occurrence" once per request takes, for every value, its first k
    // occurrences, whatever order the requests come in.
    std::unordered_map<Value, std::size_t> wanted;
    wanted.reserve(values.size());
    for (Value value : values) ++wanted[value];

    std::size_t removed = 0;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        if (!live_[slot]) continue;
        auto it = wanted.find(slots_[slot]);
        if (it == wanted.end() || it->second == 0) continue;
        --it->second;
        live_[slot] = 0;
        ++removed;
    }
    liveCount_ -= removed;
    // Needed however few gaps there are: the loop cleared flags without touching tree_, and only
    // the rebuild brings the counts back in step.
    if (removed > 0) Compact();
    return removed;
}

void TRandomList::Clear() {
    slots_.clear();
    live_.clear();
    tree_.assign(1, 0);
    liveCount_ = 0;
}

std::vector<TRandomList::Value> TRandomList::Values() const {
    std::vector<Value> values;
    values.reserve(liveCount_);
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        if (live_[slot]) values.push_back(slots_[slot]);
    }
    return values;
}

// The slot that holds the element at 0-based position `rank` among the live ones.
std::size_t TRandomList::SlotOfRank(std::size_t rank) const {
    const std::size_t size = slots_.size();
    std::size_t position = 0;
    std::size_t remaining = rank + 1;
    // Tries ever smaller steps and passes a node when its live slots all come before the wanted
    // one. With flags 1, 0, 1, 1 and rank 1, remaining is 2: node 4 holds 3 and stays, node 2
    // holds 1 and is passed, node 3 holds the remaining 1, so the result is slot 2.
    for (std::size_t step = std::bit_floor(size); step != 0; step >>= 1) {
        const std::size_t next = position + step;
        if (next <= size && tree_[next] < remaining) {
            position = next;
            remaining -= tree_[next];
        }
    }
    return position;  // 1-based node `position + 1` is the wanted slot
}

void TRandomList::RemoveSlot(std::size_t slot) {
    live_[slot] = 0;
    // Lowers each node that covers this slot: with 8 slots, removing slot 4 visits nodes 5, 6 and
    // 8.
    for (std::size_t i = slot + 1; i < tree_.size(); i += lowBit(i)) --tree_[i];
    --liveCount_;
    CompactIfSparse();
}

void TRandomList::CompactIfSparse() {
    if (liveCount_ == 0) {
        Clear();
    } else if (slots_.size() >= kMinSlotsToCompact && liveCount_ * 2 < slots_.size()) {
        Compact();
    }
}

void TRandomList::Compact() {
    std::size_t kept = 0;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        if (live_[slot]) slots_[kept++] = slots_[slot];
    }
    slots_.resize(kept);
    live_.assign(kept, 1);
    RebuildTree();
}

void TRandomList::RebuildTree() {
    const std::size_t size = slots_.size();
    tree_.assign(size + 1, 0);
    // Ascending order matters: a node's sum is complete before it is passed to its parent, so one
    // pass is enough.
    for (std::size_t i = 1; i <= size; ++i) {
        tree_[i] += live_[i - 1];
        const std::size_t parent = i + lowBit(i);
        if (parent <= size) tree_[parent] += tree_[i];
    }
}

}  // namespace nebrik
