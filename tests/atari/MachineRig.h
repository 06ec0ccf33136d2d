// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The machine with recorders behind its sound outputs and one of our assembled fixture
// programs (resources/tunes/machine) loaded at $2000, for the machine tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decoder/atari/AtariMachine.h"
#include "support/TestPaths.h"

namespace nebrik::atari::test {

struct PokeyWrite {
    std::int64_t cycle;
    int chip;
    std::uint8_t reg;
    std::uint8_t value;
    bool operator==(const PokeyWrite&) const = default;
};

struct SoundEvent {
    enum Kind { kSpeaker, kCovox };
    Kind kind;
    std::int64_t cycle;
    int dac;  // COVOX; the speaker's level for kSpeaker
    std::uint8_t value;
    bool operator==(const SoundEvent&) const = default;
};

class Recorder : public PokeyPort, public ExtraSoundSink {
public:
    void pokeyWrite(std::int64_t cycle, int chip, std::uint8_t reg, std::uint8_t value) override {
        writes.push_back({cycle, chip, reg, value});
    }
    // RANDOM tells which chip was asked.
    std::uint8_t pokeyRandom(std::int64_t, int chip) override {
        return static_cast<std::uint8_t>(0x50 + chip);
    }
    void consoleSpeaker(std::int64_t cycle, bool high) override {
        events.push_back({SoundEvent::kSpeaker, cycle, high ? 1 : 0, 0});
    }
    void covoxWrite(std::int64_t cycle, int dac, std::uint8_t value) override {
        events.push_back({SoundEvent::kCovox, cycle, dac, value});
    }

    // The writes to one register of the first chip.
    std::vector<PokeyWrite> to(std::uint8_t reg) const {
        std::vector<PokeyWrite> out;
        for (const PokeyWrite& w : writes) {
            if (w.chip == 0 && w.reg == reg) out.push_back(w);
        }
        return out;
    }

    std::vector<PokeyWrite> writes;
    std::vector<SoundEvent> events;
};

// POKEY register numbers the fixtures write.
enum : std::uint8_t { kAudf1 = 0, kAudc1 = 1, kAudf2 = 2, kAudc4 = 7, kIrqen = 14 };

inline std::vector<std::uint8_t> fixtureProgram(const std::string& name) {
    std::ifstream in(nebrik::test::tunePath("machine/" + name + ".bin"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct MachineRig {
    static constexpr std::uint16_t kLoad = 0x2000;

    explicit MachineRig(const std::string& program, MachineSetup setup = {})
        : machine(recorder, &recorder) {
        machine.powerOn(setup, 0);
        const std::vector<std::uint8_t> code = fixtureProgram(program);
        EXPECT_FALSE(code.empty()) << "fixture " << program << " is missing";
        std::copy(code.begin(), code.end(), machine.ram().begin() + kLoad);
        machine.cpu().pc = kLoad;
    }

    Recorder recorder;
    AtariMachine machine;
};

}  // namespace nebrik::atari::test
