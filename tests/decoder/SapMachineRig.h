// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A SAP file played on our machine with a write log behind it, for the driver tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decoder/DecoderTestSupport.h"
#include "decoder/SapHeader.h"
#include "decoder/SapMachinePlayer.h"
#include "decoder/SapWriteLog.h"

namespace nebrik::test {

constexpr std::int64_t kFrameCycles = 312 * 114;

// POKEY register numbers.
enum : std::uint8_t {
    kAudf1 = 0,
    kAudc1 = 1,
    kAudf2 = 2,
    kAudc2 = 3,
    kAudf3 = 4,
    kAudc3 = 5,
    kAudf4 = 6,
    kAudctl = 8,
    kIrqen = 14,
    kSkctl = 15,
};

struct SapMachineRig {
    // Parses and loads `file`; the test fails when either is refused.
    explicit SapMachineRig(std::vector<std::uint8_t> bytes, bool keepWrites = true)
        : file(std::move(bytes)),
          log(keepWrites),
          player(std::make_unique<SapMachinePlayer>(log, &log)) {
        SapParseResult parsed = parseSap(file);
        EXPECT_TRUE(parsed.header) << parsed.error;
        if (!parsed.header) return;
        header = *parsed.header;
        const SapMachineStatus loaded = player->load(header, file);
        EXPECT_TRUE(loaded.ok) << loaded.error;
    }

    // The player keeps a reference to the log: the rig stays where it was made.
    SapMachineRig(SapMachineRig&&) = delete;

    static SapMachineRig fixture(const std::string& name) {
        return SapMachineRig(readFile(tunePath("machine/" + name)));
    }

    // Starts the song and forgets the register resets it began with, keeping the tune's writes.
    SapMachineStatus startSongAfterResets(int song) {
        const SapMachineStatus status = player->startSong(song);
        log.writes.clear();
        return status;
    }

    std::vector<std::uint8_t> file;
    SapHeader header;
    SapWriteLog log;
    std::unique_ptr<SapMachinePlayer> player;  // the machine is large: on the heap
};

// The writes every subsong starts with: AUDF1-4, AUDC1-4, AUDCTL and IRQEN 0, SKCTL 3.
inline std::vector<SapWriteLog::Write> resetWrites(std::int64_t cycle, int chips = 1) {
    std::vector<SapWriteLog::Write> out;
    for (int chip = 0; chip < chips; ++chip) {
        for (std::uint8_t reg = 0; reg <= kAudctl; ++reg) out.push_back({cycle, chip, reg, 0});
        out.push_back({cycle, chip, kIrqen, 0});
        out.push_back({cycle, chip, kSkctl, 3});
    }
    return out;
}

inline std::vector<SapWriteLog::Write> operator+(std::vector<SapWriteLog::Write> a,
                                                 const std::vector<SapWriteLog::Write>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace nebrik::test
