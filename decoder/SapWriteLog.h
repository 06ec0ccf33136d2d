// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sound outputs of the machine that only write down what reaches them: every POKEY register
// write with its machine cycle, the speaker and COVOX events. For runs where the writes are the
// result (tests, the fuzz target, the archive run); RANDOM reads answer a fixed sequence so
// that such runs repeat exactly. Plain C++; no Qt.
#include <cstdint>
#include <vector>

#include "decoder/atari/AtariMachine.h"
#include "decoder/atari/PokeyPort.h"

namespace nebrik {

class SapWriteLog final : public atari::PokeyPort, public atari::ExtraSoundSink {
public:
    struct Write {
        std::int64_t cycle;
        int chip;
        std::uint8_t reg;
        std::uint8_t value;
        bool operator==(const Write&) const = default;
    };

    // With `keepWrites` false only the counts are kept, for long runs.
    explicit SapWriteLog(bool keepWrites = true) : keepWrites_(keepWrites) {}

    void pokeyWrite(std::int64_t cycle, int chip, std::uint8_t reg, std::uint8_t value) override {
        ++writeCount;
        if (keepWrites_) writes.push_back({cycle, chip, reg, value});
    }
    std::uint8_t pokeyRandom(std::int64_t, int) override {
        // A 16-bit Galois LFSR: any fixed sequence of varied bytes serves.
        random_ = static_cast<std::uint16_t>((random_ >> 1) ^ (-(random_ & 1u) & 0xB400u));
        return static_cast<std::uint8_t>(random_);
    }
    void consoleSpeaker(std::int64_t, bool) override { ++speakerChanges; }
    void covoxWrite(std::int64_t, int, std::uint8_t) override { ++covoxWrites; }

    // The kept writes to register `reg` of chip `chip`.
    std::vector<Write> to(std::uint8_t reg, int chip = 0) const {
        std::vector<Write> out;
        for (const Write& w : writes) {
            if (w.chip == chip && w.reg == reg) out.push_back(w);
        }
        return out;
    }

    std::vector<Write> writes;
    std::int64_t writeCount = 0;
    std::int64_t speakerChanges = 0;
    std::int64_t covoxWrites = 0;

private:
    bool keepWrites_;
    std::uint16_t random_ = 0xACE1;
};

}  // namespace nebrik
