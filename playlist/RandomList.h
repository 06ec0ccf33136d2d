// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pool of playlist positions not yet played in the current cycle, and the generator that
// draws from it. Every run draws the same sequence: the generator starts at 0 and is never
// seeded. GUI thread only.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nebrik {

// An ordered sequence of positions. Order matters: a draw picks an index into the sequence, and
// removing an element keeps the relative order of the rest.
//
// Values are 32-bit so that lists beyond 65536 entries still play every entry once per cycle;
// for smaller lists every draw is the same as with 16-bit values.
//
// Removed elements stay in place as gaps until more than half of the slots are gaps, and a
// Fenwick tree over the slots counts the live ones, so a draw costs O(log n) instead of moving
// the tail of the sequence.
class TRandomList {
public:
    using Value = std::uint32_t;

    // Appends low, low + 1, ..., high; nothing when high < low.
    void AddRange(Value low, Value high);
    void AddValue(Value value);
    // Draws one element at random, removes it and returns its value; -1 on an empty pool, in
    // which case the generator does not advance.
    [[nodiscard]] std::int64_t PickRandom();
    // Removes the first element equal to value. False (pool unchanged) when there is none.
    [[nodiscard]] bool RemoveValue(Value value);
    // Same result as calling RemoveValue for each value in turn, in one pass over the pool.
    // Returns how many elements were removed.
    std::size_t RemoveValues(std::span<const Value> values);
    // Removes all elements; the generator keeps its state.
    void Clear();

    std::size_t Count() const { return liveCount_; }
    bool IsEmpty() const { return liveCount_ == 0; }
    // The elements in pool order.
    std::vector<Value> Values() const;

    std::uint32_t RandomState() const { return randomState_; }
    // One step of the generator: advances state and maps it onto 0..n-1 (n > 0).
    static std::size_t NextIndex(std::uint32_t& state, std::size_t n);

private:
    std::size_t SlotOfRank(std::size_t rank) const;
    void RemoveSlot(std::size_t slot);
    void CompactIfSparse();
    void Compact();
    void RebuildTree();

    std::vector<Value> slots_;            // pool order, gaps included
    std::vector<std::uint8_t> live_;      // 1 where the slot still holds an element
    std::vector<std::uint32_t> tree_{0};  // Fenwick tree of live_, 1-based (tree_[0] unused)
    std::size_t liveCount_ = 0;
    std::uint32_t randomState_ = 0;
};

}  // namespace nebrik
