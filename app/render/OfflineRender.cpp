// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/render/OfflineRender.h"

#include <algorithm>

#include "audio/PcmConvert.h"
#include "decoder/SapLibrary.h"

namespace nebrik::render {

OfflineRender::OfflineRender(SapLibrary& decoder) : decoder_(decoder) {}

OfflineRender::~OfflineRender() = default;

bool OfflineRender::addEffect(audio::EffectType type, const void* record) {
    std::unique_ptr<audio::EffectProcessor> effect = audio::createEffectProcessor(type);
    if (!effect) return false;
    effect->setParameters(record);
    effects_.push_back(std::move(effect));
    samples_.resize(2 * kBlockFrames);
    return true;
}

void OfflineRender::render(std::int16_t* out, std::size_t frames) noexcept {
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(kBlockFrames, frames - done);
        renderBlock(out + 2 * done, n);
        done += n;
    }
}

void OfflineRender::renderBlock(std::int16_t* out, std::size_t frames) noexcept {
    decoder_.sapRenderBuffer(out, static_cast<std::int32_t>(frames));
    // Without effects the decoder's samples are the result: no conversion, so no rounding.
    if (effects_.empty()) return;
    audio::pcmToFloat(out, samples_.data(), 2 * frames);
    for (const auto& effect : effects_) effect->process(samples_.data(), frames);
    audio::floatToPcm(samples_.data(), out, 2 * frames);
}

}  // namespace nebrik::render
