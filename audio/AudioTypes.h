// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Handles and callback types of the audio library. Plain C++; no Qt.
#include <cstddef>
#include <cstdint>

namespace nebrik::audio {

inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
inline constexpr int kBytesPerFrame = 4;  // 16-bit signed stereo

using StreamHandle = std::uint32_t;  // 0 means failure / none
using EffectHandle = std::uint32_t;  // 0 means failure / none

// Pull callback of a stream: fill `buffer` with up to `lengthBytes` of 16-bit stereo PCM at
// 44100 Hz and return the bytes written. Called on the library's mixing thread: it must not
// allocate, lock or block.
using StreamProc = std::uint32_t (*)(StreamHandle stream, void* buffer, std::uint32_t lengthBytes,
                                     void* user);

// Effect types, numbered as the player's effect table numbers them.
enum class EffectType : int {
    Chorus = 0,
    Compressor = 1,
    Distortion = 2,
    Echo = 3,
    Flanger = 4,
    Gargle = 5,
    Reverb = 8,
};

// Channel activity as reported by channelIsActive().
enum class ChannelState : int { Stopped = 0, Playing = 1 };

// Magnitudes one FFT of the channel's sound gives (2048 samples in, half of them out).
inline constexpr std::size_t kFftMagnitudes = 1024;

}  // namespace nebrik::audio
