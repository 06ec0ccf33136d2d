// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A CPU with 64 KiB of RAM and an I/O area that records every access, for the CPU tests.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "decoder/atari/Cpu6502.h"

namespace nebrik::atari::test {

struct IoAccess {
    std::int64_t cycle;
    std::uint16_t address;
    std::uint8_t value;
    bool write;
    bool operator==(const IoAccess&) const = default;
};

// Reads answer `readValue`. A write to `stallAddress` holds the CPU until `stallUntil`, as
// WSYNC does.
class RecordingIo : public IoBus {
public:
    // `cpu` may still be under construction: it is only used once the CPU runs.
    explicit RecordingIo(Cpu6502& cpu) : cpu_(cpu) {}

    std::uint8_t ioRead(std::uint16_t address) override {
        accesses.push_back({cpu_.cycle, address, readValue, false});
        return readValue;
    }
    void ioWrite(std::uint16_t address, std::uint8_t value) override {
        accesses.push_back({cpu_.cycle, address, value, true});
        if (address == stallAddress && stallUntil > cpu_.cycle) {
            cpu_.cycle = stallUntil;
        }
    }

    std::vector<IoAccess> accesses;
    std::uint8_t readValue = 0;
    std::uint16_t stallAddress = 0;
    std::int64_t stallUntil = -1;

private:
    Cpu6502& cpu_;
};

struct CpuRig {
    Memory memory{};
    RecordingIo io{cpu};
    Cpu6502 cpu{memory, io};

    static constexpr std::uint16_t kCode = 0x0200;

    void load(std::uint16_t at, std::initializer_list<std::uint8_t> bytes) {
        for (const std::uint8_t byte : bytes) memory[at++] = byte;
    }
    void load(std::uint16_t at, const std::vector<std::uint8_t>& bytes) {
        for (const std::uint8_t byte : bytes) memory[at++] = byte;
    }
    void setVector(std::uint16_t vector, std::uint16_t target) {
        memory[vector] = static_cast<std::uint8_t>(target);
        memory[vector + 1] = static_cast<std::uint8_t>(target >> 8);
    }
    // Runs one instruction (or interrupt entry) and returns the cycles it took.
    std::int64_t step() {
        const std::int64_t before = cpu.cycle;
        cpu.step();
        return cpu.cycle - before;
    }
};

}  // namespace nebrik::atari::test
