// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine over libgme (Game_Music_Emu): types B and C at the PAL clock. Plain C++; no Qt.
// Threads as DecoderEngine says.
#include "decoder/DecoderEngine.h"

namespace nebrik {

class GmeEngine final : public DecoderEngine {
public:
    static constexpr std::string_view kName = "libgme";

    std::string_view name() const override { return kName; }
    std::string refusal(const SapHeader& header) const override;
    [[nodiscard]] EmulationStart start(const SapHeader& header, std::span<const std::uint8_t> file,
                                       int song) override;
};

}  // namespace nebrik
