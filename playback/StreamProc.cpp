// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/StreamProc.h"

#include "decoder/SapLibrary.h"

namespace nebrik {

// Turns the byte count the audio library asks for into frames for the decoder, and back into bytes
// for the answer.
std::uint32_t StreamProc(audio::StreamHandle /*stream*/, void* buffer, std::uint32_t length,
                         void* user) {
    // Division drops a partial frame: 4098 bytes give 1024 frames, and 4096 is reported.
    const std::uint32_t frames = length / audio::kBytesPerFrame;
    static_cast<SapLibrary*>(user)->sapRenderBuffer(static_cast<std::int16_t*>(buffer),
                                                    static_cast<std::int32_t>(frames));
    return frames * audio::kBytesPerFrame;
}

}  // namespace nebrik
