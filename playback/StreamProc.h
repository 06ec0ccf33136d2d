// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output stream's data callback: pulls PCM from the decoder. Runs on the audio library's
// mixing thread and does nothing but one decoder call.
#include <cstdint>

#include "audio/AudioTypes.h"

namespace nebrik {

// `user` is the SapLibrary. Renders length / 4 whole frames and reports exactly those bytes, so
// every byte reported is decoded sound.
std::uint32_t StreamProc(audio::StreamHandle stream, void* buffer, std::uint32_t length,
                         void* user);

}  // namespace nebrik
