// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Deferred deletion for objects the mixing thread may still be using (streams, effect chains,
// effect processors, parameter records). The control thread unpublishes an object, retires it
// here, and it is deleted on the control thread once the mixing thread has been seen outside the
// block it might have been reading it in. The mixing thread never deletes and never waits.
// Threads: MixActivity::enterBlock/leaveBlock on the mixing thread; everything else on the
// control thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace nebrik::audio {

// Odd while the mixing thread is inside a block, even between blocks; grows by 2 per block.
class MixActivity {
public:
    // Sequentially consistent on purpose: entering must be ordered before the mixing thread's
    // loads of published pointers, and the control thread's unpublishing before its snapshot.
    void enterBlock() noexcept { word_.fetch_add(1, std::memory_order_seq_cst); }
    void leaveBlock() noexcept { word_.fetch_add(1, std::memory_order_seq_cst); }
    std::uint64_t snapshot() const noexcept { return word_.load(std::memory_order_seq_cst); }

    // True when nothing the mixing thread held at `then` can still be in use.
    static bool passed(std::uint64_t then, std::uint64_t now) noexcept {
        return (then & 1) == 0 || now != then;
    }

private:
    std::atomic<std::uint64_t> word_{0};
};

class Reclaimer {
public:
    explicit Reclaimer(const MixActivity& activity) : activity_(activity) {}
    ~Reclaimer() { deleteAll(); }
    Reclaimer(const Reclaimer&) = delete;
    Reclaimer& operator=(const Reclaimer&) = delete;

    // Call only after the object can no longer be reached through anything published.
    template <typename T>
    void retire(std::unique_ptr<T> object) {
        if (!object) return;
        retired_.push_back({activity_.snapshot(), std::shared_ptr<void>(std::move(object))});
        collect();
    }

    // Deletes what the mixing thread can no longer hold.
    void collect() {
        const std::uint64_t now = activity_.snapshot();
        std::erase_if(retired_, [now](const Entry& e) { return MixActivity::passed(e.then, now); });
    }

    // Only when the mixing thread is gone (or was never started).
    void deleteAll() { retired_.clear(); }

    std::size_t pending() const { return retired_.size(); }

private:
    struct Entry {
        std::uint64_t then;
        std::shared_ptr<void> object;
    };
    const MixActivity& activity_;
    std::vector<Entry> retired_;
};

}  // namespace nebrik::audio
