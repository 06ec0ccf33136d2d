// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seam under the decoding library: an engine turns a checked SAP file into a running
// emulation of one subsong. SapLibrary owns the file, the swap between the control thread and
// the mixing thread and the error texts; an engine only knows how to play. Plain C++; no Qt.
//
// Threads: an engine and its `start` run on the control thread; an Emulation is built and tried
// there too, then handed to the mixing thread, which alone calls `render` until it is swapped out.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/SapHeader.h"

namespace nebrik {

// One subsong playing on one emulated machine.
class Emulation {
public:
    virtual ~Emulation() = default;
    // Fills `frames` stereo frames (16-bit, 44100 Hz). Returns nullptr while the tune plays; once
    // the emulation has stopped, a reason that stays valid while the emulation lives (the rest
    // of the buffer is silence). Real-time safe: no allocation, no lock, no I/O.
    virtual const char* render(std::int16_t* buffer, std::int32_t frames) noexcept = 0;
    // Starts the same subsong again from its beginning; false with the reason when it cannot.
    [[nodiscard]] virtual bool rewind(std::string& why) = 0;
    // Runs the subsong on by `frames` frames that nobody hears (a seek); returns as render does.
    // Control thread only, before the emulation is handed to the mixing thread: it may allocate.
    // Renders into a scratch buffer unless an engine knows a faster way.
    virtual const char* skip(std::int64_t frames);
    // A warning the emulation raised since it started (an odd data block, an illegal opcode it
    // stepped over); empty when none.
    virtual std::string warning() const = 0;
};

struct EmulationStart {
    std::unique_ptr<Emulation> emulation;  // null when the subsong cannot start
    std::string error;                     // why, in words for the user
};

class DecoderEngine {
public:
    virtual ~DecoderEngine() = default;
    virtual std::string_view name() const = 0;
    // Why this engine cannot play the parsed file at all; empty when it can.
    virtual std::string refusal(const SapHeader& header) const = 0;
    // Starts the 0-based subsong of the file (`file` is the whole file `header` was parsed from).
    [[nodiscard]] virtual EmulationStart start(const SapHeader& header,
                                               std::span<const std::uint8_t> file, int song) = 0;
};

// The engines that can be chosen by name; the first one is the default.
std::vector<std::string_view> decoderEngineNames();
// The engine of that name; null when there is none.
std::unique_ptr<DecoderEngine> makeDecoderEngine(std::string_view name);

}  // namespace nebrik
