// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Circular delay line of fixed capacity, and a tap on it whose whole-sample delay changes by
// crossfading. Memory is reserved in the constructor; push/read never allocate. Owned by one
// processor on the mixing thread.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nebrik::audio::fx {

class DelayLine {
public:
    // Room for reading any age up to maxAgeSamples, plus the neighbours cubic reads need.
    explicit DelayLine(std::size_t maxAgeSamples)
        : buffer_(std::bit_ceil(maxAgeSamples + 4), 0.0f), mask_(buffer_.size() - 1) {}

    void clear() noexcept {
        std::fill(buffer_.begin(), buffer_.end(), 0.0f);
        newest_ = 0;
    }

    void push(float sample) noexcept {
        newest_ = (newest_ + 1) & mask_;
        buffer_[newest_] = sample;
    }

    // The sample pushed `age` pushes ago; age 0 is the newest.
    float at(std::size_t age) const noexcept { return buffer_[(newest_ - age) & mask_]; }

    // Catmull-Rom interpolation between whole ages; needs age >= 1 (one newer neighbour).
    // Reproduces straight lines exactly, so a moving read point keeps its timing precise.
    float cubicAt(float age) const noexcept {
        return cubicRead(buffer_.data(), mask_, newest_, age);
    }

    // The line's storage and position as plain values, for a tight loop: as members they could
    // alias the samples being processed, and the compiler would keep the position in memory.
    // Hand it back with commit() when done pushing.
    class Cursor {
    public:
        Cursor(float* data, std::size_t mask, std::size_t newest) noexcept
            : data_(data), mask_(mask), newest_(newest) {}
        void push(float sample) noexcept {
            newest_ = (newest_ + 1) & mask_;
            data_[newest_] = sample;
        }
        float at(std::size_t age) const noexcept { return data_[(newest_ - age) & mask_]; }
        std::size_t newest() const noexcept { return newest_; }

    private:
        float* data_;
        std::size_t mask_;
        std::size_t newest_;
    };
    Cursor cursor() noexcept { return {buffer_.data(), mask_, newest_}; }
    void commit(const Cursor& cursor) noexcept { newest_ = cursor.newest(); }

    std::size_t capacity() const noexcept { return buffer_.size() - 4; }

    // out[j] = at(oldestAge - j) for j < count (oldest first); needs count <= oldestAge + 1.
    void copyOldestFirst(std::size_t oldestAge, std::size_t count, float* out) const noexcept {
        const std::size_t start = (newest_ - oldestAge) & mask_;
        const std::size_t first = std::min(count, buffer_.size() - start);
        std::copy_n(buffer_.data() + start, first, out);
        std::copy_n(buffer_.data(), count - first, out + first);
    }

    // The same as push() for each of in[0..count), in that order.
    void pushAll(const float* in, std::size_t count) noexcept {
        const std::size_t start = (newest_ + 1) & mask_;
        const std::size_t first = std::min(count, buffer_.size() - start);
        std::copy_n(in, first, buffer_.data() + start);
        std::copy_n(in + first, count - first, buffer_.data());
        newest_ = (newest_ + count) & mask_;
    }

private:
    static float cubicRead(const float* data, std::size_t mask, std::size_t newest,
                           float age) noexcept {
        const auto at = [&](std::size_t a) { return data[(newest - a) & mask]; };
        // age > 0, so truncation is the floor (far cheaper than std::floor without SSE4.1).
        const auto i = static_cast<std::size_t>(static_cast<std::int32_t>(age));
        const float t = age - static_cast<float>(i);
        const float newer = at(i - 1);
        const float y0 = at(i);
        const float y1 = at(i + 1);
        const float older = at(i + 2);
        const float c1 = 0.5f * (y1 - newer);
        const float c2 = newer - 2.5f * y0 + 2.0f * y1 - 0.5f * older;
        const float c3 = 0.5f * (older - newer) + 1.5f * (y0 - y1);
        return ((c3 * t + c2) * t + c1) * t + y0;
    }

    std::vector<float> buffer_;
    std::size_t mask_;
    std::size_t newest_ = 0;
};

// Reads a DelayLine at a whole-sample age. A new age is reached by a short linear crossfade
// from the old read point to the new one, which neither clicks nor bends the pitch the way a
// gliding read point would. A change requested mid-fade starts when that fade ends.
class CrossfadeTap {
public:
    explicit CrossfadeTap(std::size_t fadeSamples) noexcept
        : fadeStep_(1.0f / static_cast<float>(std::max<std::size_t>(fadeSamples, 1))) {}

    void setAge(std::size_t age) noexcept { target_ = age; }
    void snapTo(std::size_t age) noexcept {
        target_ = current_ = previous_ = age;
        fade_ = 1.0f;
    }
    std::size_t targetAge() const noexcept { return target_; }
    // Not fading and nothing to fade to: read() is line.at(currentAge()).
    bool steady() const noexcept { return fade_ >= 1.0f && target_ == current_; }
    std::size_t currentAge() const noexcept { return current_; }

    float read(const DelayLine& line) noexcept {
        if (fade_ >= 1.0f) {
            if (target_ == current_) return line.at(current_);
            previous_ = current_;
            current_ = target_;
            fade_ = 0.0f;
        }
        fade_ = std::min(1.0f, fade_ + fadeStep_);
        return line.at(previous_) + fade_ * (line.at(current_) - line.at(previous_));
    }

private:
    float fadeStep_;
    float fade_ = 1.0f;
    std::size_t previous_ = 0;
    std::size_t current_ = 0;
    std::size_t target_ = 0;
};

}  // namespace nebrik::audio::fx
