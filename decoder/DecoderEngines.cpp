// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "decoder/AtariEngine.h"
#include "decoder/DecoderEngine.h"
#include "decoder/GmeEngine.h"

namespace nebrik {

const char* Emulation::skip(std::int64_t frames) {
    constexpr std::int32_t kChunkFrames = 4096;
    std::vector<std::int16_t> scratch(std::size_t{kChunkFrames} * 2);
    for (std::int64_t done = 0; done < frames; done += kChunkFrames) {
        const auto chunk =
            static_cast<std::int32_t>(std::min<std::int64_t>(kChunkFrames, frames - done));
        if (const char* stopped = render(scratch.data(), chunk)) return stopped;
    }
    return nullptr;
}

std::vector<std::string_view> decoderEngineNames() {
    return {AtariEngine::kName, GmeEngine::kName};
}

std::unique_ptr<DecoderEngine> makeDecoderEngine(std::string_view name) {
    if (name == GmeEngine::kName) return std::make_unique<GmeEngine>();
    if (name == AtariEngine::kName) return std::make_unique<AtariEngine>();
    return nullptr;
}

}  // namespace nebrik
