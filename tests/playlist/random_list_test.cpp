// SPDX-License-Identifier: GPL-3.0-or-later
// The random pool: the exact draw sequences, and the gap-and-tree storage checked against the
// plain "ordered sequence with erase" it stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "playlist/RandomList.h"

namespace nebrik {
namespace {

using Values = std::vector<TRandomList::Value>;

// Empties the pool and returns the full draw order. The generator keeps its state, so a second
// call after a refill continues the sequence instead of repeating it.
std::vector<std::int64_t> drawAll(TRandomList& pool) {
    std::vector<std::int64_t> drawn;
    while (!pool.IsEmpty()) drawn.push_back(pool.PickRandom());
    return drawn;
}

// The index is the state times the count, shifted right by 32 bits. The first state is 1, and 1 *
// 5 gives index 0. The next is 134775814, and times 4 that is still below 2^32, so index 0 of {1,
// 2, 3, 4} yields 1.
TEST(RandomList, FiveValuesDrawInTheKnownOrderCycleAfterCycle) {
    TRandomList pool;
    pool.AddRange(0, 4);
    EXPECT_EQ(drawAll(pool), (std::vector<std::int64_t>{0, 1, 4, 2, 3}));
    pool.AddRange(0, 4);
    EXPECT_EQ(drawAll(pool), (std::vector<std::int64_t>{3, 1, 0, 2, 4}));
}

TEST(RandomList, DrawsOverTenElementsPickTheKnownIndices) {
    TRandomList pool;
    std::vector<std::int64_t> indices;
    std::vector<std::uint32_t> states;
    for (int draw = 0; draw < 6; ++draw) {
        pool.Clear();  // keeps the generator; values 0..9 make each value its own index
        pool.AddRange(0, 9);
        indices.push_back(pool.PickRandom());
        states.push_back(pool.RandomState());
    }
    EXPECT_EQ(indices, (std::vector<std::int64_t>{0, 0, 8, 2, 2, 6}));
    EXPECT_EQ(states[0], 1u);
    // The state follows state * 134775813 + 1 from 0, so the first draw leaves 1 and the second
    // 134775814. Checking it directly catches a wrong generator that happens to give the right
    // small indices.
    EXPECT_EQ(states[1], 134775813u + 1u);
}

TEST(RandomList, EmptyPoolDrawsNothingAndLeavesTheGeneratorAlone) {
    TRandomList pool;
    EXPECT_EQ(pool.PickRandom(), -1);
    EXPECT_EQ(pool.PickRandom(), -1);
    EXPECT_EQ(pool.RandomState(), 0u);
    pool.AddRange(0, 4);
    // The order matches that of a fresh pool, which shows that the two empty draws above used up
    // no random number.
    EXPECT_EQ(drawAll(pool), (std::vector<std::int64_t>{0, 1, 4, 2, 3}));
    EXPECT_EQ(pool.PickRandom(), -1);
}

// Both bounds are inclusive, and a high bound below the low one adds nothing. At the top of the
// 32-bit range a loop running while value <= high would never end, because the value wraps to 0
// after 0xFFFFFFFF.
TEST(RandomList, AddRangeBounds) {
    TRandomList pool;
    pool.AddRange(5, 3);
    EXPECT_TRUE(pool.IsEmpty());
    pool.AddRange(7, 7);
    EXPECT_EQ(pool.Values(), Values{7});
    pool.Clear();
    pool.AddRange(0, 65535);
    EXPECT_EQ(pool.Count(), 65536u);
    pool.Clear();
    pool.AddRange(0xFFFFFFFEu, 0xFFFFFFFFu);  // must not wrap around to 0
    EXPECT_EQ(pool.Values(), (Values{0xFFFFFFFEu, 0xFFFFFFFFu}));
    EXPECT_EQ(pool.PickRandom(), 0xFFFFFFFEll);  // values above 2^31 come back positive
}

TEST(RandomList, RemoveValueTakesTheFrontmostOccurrenceOnly) {
    TRandomList pool;
    for (auto value : {4u, 9u, 2u, 9u, 5u}) pool.AddValue(value);
    EXPECT_FALSE(pool.RemoveValue(7));
    EXPECT_EQ(pool.Values(), (Values{4, 9, 2, 9, 5}));
    EXPECT_TRUE(pool.RemoveValue(9));
    // The 9 at index 1 goes and the one at index 3 stays. Which duplicate is removed matters,
    // since it changes the values later draws find at each index.
    EXPECT_EQ(pool.Values(), (Values{4, 2, 9, 5}));
}

// The plain form of the pool: an ordered vector, elements erased in place.
struct ReferencePool {
    Values values;
    std::uint32_t state = 0;

    std::int64_t pick() {
        if (values.empty()) return -1;
        // Unsigned 32-bit arithmetic wraps, which supplies the generator's modulus of 2^32.
        state = state * 134775813u + 1u;
        // Scales the state to an index from 0 to size - 1. The product needs 64 bits: 134775814 *
        // 40 is 5391032560, which shifts down to 1, while a 32-bit product would lose that bit.
        const auto index = (std::uint64_t{state} * values.size()) >> 32;
        const auto value = values[index];
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(index));
        return value;
    }
    bool remove(TRandomList::Value value) {
        auto it = std::find(values.begin(), values.end(), value);
        if (it == values.end()) return false;
        values.erase(it);
        return true;
    }
};

// Long random mixes of every operation, with many duplicates, across many compactions.
TEST(RandomList, BehavesAsAnOrderedSequenceUnderRandomOperations) {
    // The fixed seed makes a failure repeatable. Plain remainders are used because the standard
    // distributions may give different numbers on different libraries.
    std::mt19937 random(12345);
    for (int round = 0; round < 10; ++round) {
        TRandomList pool;
        ReferencePool reference;
        for (int step = 0; step < 5000; ++step) {
            const int operation = static_cast<int>(random() % 100);
            // Values below 300 meet often in a pool of this size, so removals hit duplicates as
            // well as absent values.
            const TRandomList::Value value = random() % 300;
            if (operation < 30) {
                pool.AddValue(value);
                reference.values.push_back(value);
            } else if (operation < 33) {
                const TRandomList::Value high = value + random() % 200;
                pool.AddRange(value, high);
                for (auto v = value; v <= high; ++v) reference.values.push_back(v);
            } else if (operation < 80) {
                ASSERT_EQ(pool.PickRandom(), reference.pick())
                    << "round " << round << " step " << step;
            } else if (operation < 95) {
                ASSERT_EQ(pool.RemoveValue(value), reference.remove(value));
            } else if (operation < 99) {
                Values batch;
                for (int i = static_cast<int>(random() % 40); i > 0; --i) {
                    batch.push_back(random() % 300);
                }
                std::size_t removed = 0;
                // The reference removes one occurrence per batch element, so a value listed twice
                // takes out two. RemoveValues has to return the same total, with absent values not
                // counted.
                for (auto v : batch) removed += reference.remove(v) ? 1 : 0;
                ASSERT_EQ(pool.RemoveValues(batch), removed);
            } else {
                pool.Clear();
                // Clearing leaves the state alone, as the pool's own Clear must, or the draws
                // after it would differ.
                reference.values.clear();
            }
            ASSERT_EQ(pool.Count(), reference.values.size());
        }
        // The full contents are compared once per round, while each step checks the cheaper count.
        // A wrong order in between tends to show up in the draws.
        EXPECT_EQ(pool.Values(), reference.values);
        EXPECT_EQ(pool.RandomState(), reference.state);
    }
}

}  // namespace
}  // namespace nebrik
