// SPDX-License-Identifier: GPL-3.0-or-later
// Where the listener is within the buffer the device took last: the analyser's window ends
// there, moving on smoothly between device callbacks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/Mixer.h"
#include "audio/StreamState.h"

namespace nebrik::audio {
namespace {

std::uint32_t quietTone(StreamHandle, void* buffer, std::uint32_t lengthBytes, void*) {
    // Read as 16-bit samples, each is 0x0101 = 257, quiet but not silent. Returning the full
    // length keeps the stream from ending.
    std::memset(buffer, 1, lengthBytes);
    return lengthBytes;
}

constexpr std::size_t kDeviceFrames = 2048;
constexpr std::uint64_t kDeliveredAtNs = 5'000'000'000u;

class HeardPosition : public ::testing::Test {
protected:
    HeardPosition() {
        mixer.setPlaying(&stream, true);
        mixer.setRunning(true);
        // Mix ahead until no further block is produced, so that the delivery below has its 2048
        // frames ready.
        while (mixer.produceBlock()) {
        }
        std::vector<std::int16_t> out(2 * kDeviceFrames);
        mixer.deliver(out.data(), kDeviceFrames);
    }

    // The mixer is given a pointer to the stream. Declared first, the stream is destroyed last and
    // outlives the mixer.
    Stream stream{1, &quietTone, nullptr};
    Mixer mixer{kDeviceFrames, 2048};
};

TEST_F(HeardPosition, WithoutDeviceTimingItIsTheEndOfWhatWasDelivered) {
    // No noteDelivery call has been made, so the clock value passed in must have no influence.
    EXPECT_EQ(mixer.heardFrames(), kDeviceFrames);
    EXPECT_EQ(mixer.heardFramesAt(kDeliveredAtNs), kDeviceFrames);
}

TEST_F(HeardPosition, MovesThroughTheDeliveredBufferAtTheSampleRate) {
    mixer.noteDelivery(kDeliveredAtNs, kDeviceFrames);
    struct Case {
        const char* when;
        std::int64_t afterNs;
        std::uint64_t heard;
    };
    // Times are rounded up because 22,675 ns is only 0.99997 of a frame and would count as 0 once
    // the fraction is dropped.
    const Case cases[] = {
        {"before the delivery (clock read earlier)", -1'000'000, 0},
        {"as it starts playing", 0, 0},
        {"one frame in", 22'676, 1},       // 1 / 44100 s, rounded up
        {"half way", 23'219'955, 1024},    // 1024 / 44100 s, rounded up
        {"at its end", 46'439'910, 2048},  // 2048 / 44100 s, rounded up
        {"long after (underrun)", 3'000'000'000, 2048},
    };
    for (const Case& c : cases) {
        // A negative afterNs wraps when added to the unsigned time and still gives the right sum:
        // 4,999,000,000 for the first case.
        EXPECT_EQ(mixer.heardFramesAt(kDeliveredAtNs + c.afterNs), c.heard) << c.when;
    }
}

}  // namespace
}  // namespace nebrik::audio
