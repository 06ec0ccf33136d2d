// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The DSP of one effect instance. Created and destroyed off the audio path (it may allocate
// then); setParameters, process and reset run on the mixing thread and never allocate, lock or
// block.
#include <cstddef>
#include <memory>

#include "audio/AudioTypes.h"

namespace nebrik::audio {

class EffectProcessor {
public:
    virtual ~EffectProcessor() = default;
    // Takes a record of the effect's type that is already known to be in range. Changes take
    // effect from the next processed frame without clicks (smoothed where a jump would click).
    virtual void setParameters(const void* record) noexcept = 0;
    // Processes interleaved stereo float frames in place (nominal range -1..1), at 44100 Hz.
    virtual void process(float* interleavedStereo, std::size_t frames) noexcept = 0;
    // Forgets all history (delay lines, envelopes), as after creation.
    virtual void reset() noexcept = 0;
};

// A new processor of the given type with its default parameters, all memory it will ever need
// reserved; nullptr for an unknown type.
std::unique_ptr<EffectProcessor> createEffectProcessor(EffectType type);

}  // namespace nebrik::audio
