// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Offline rendering for nebrik-render: the decoder's frames, through the effects when there are
// any, straight into the caller's buffer. No mixing thread, ring or device: a file starts with
// the tune's first sample and costs little more than the decoder itself.
// Threads: one thread at a time (the caller's).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioTypes.h"
#include "audio/fx/EffectProcessor.h"

namespace nebrik {
class SapLibrary;
}

namespace nebrik::render {

class OfflineRender {
public:
    static constexpr std::size_t kBlockFrames = 4096;

    explicit OfflineRender(SapLibrary& decoder);
    ~OfflineRender();
    OfflineRender(const OfflineRender&) = delete;
    OfflineRender& operator=(const OfflineRender&) = delete;

    // Appends an effect (applied in the order added) with `record`, a record of its type that
    // is already in range. False for an unknown type.
    bool addEffect(audio::EffectType type, const void* record);

    // Fills `frames` 16-bit stereo frames, as the player would hear them at full volume.
    void render(std::int16_t* out, std::size_t frames) noexcept;

private:
    void renderBlock(std::int16_t* out, std::size_t frames) noexcept;

    SapLibrary& decoder_;
    std::vector<std::unique_ptr<audio::EffectProcessor>> effects_;
    std::vector<float> samples_;  // one block, interleaved stereo, for the effects
};

}  // namespace nebrik::render
