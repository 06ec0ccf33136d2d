// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine of our own: every SAP type (B, C, D, S, R) on the emulated Atari machine, with
// POKEY's sound (two chips for STEREO, COVOX and the console speaker) at the tune's own clock,
// PAL or NTSC. Plain C++; no Qt. Threads as DecoderEngine says.
#include "decoder/DecoderEngine.h"

namespace nebrik {

class AtariEngine final : public DecoderEngine {
public:
    static constexpr std::string_view kName = "nebrik";

    std::string_view name() const override { return kName; }
    std::string refusal(const SapHeader& header) const override;
    [[nodiscard]] EmulationStart start(const SapHeader& header, std::span<const std::uint8_t> file,
                                       int song) override;
};

}  // namespace nebrik
