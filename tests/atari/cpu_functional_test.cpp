// SPDX-License-Identifier: GPL-3.0-or-later
// Klaus Dormann's functional test of every documented opcode, flag and decimal-mode result
// (../shared/cpu-tests). It ends in a `JMP *` loop: at $3469 when all passed, elsewhere at the
// test that failed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "CpuRig.h"

namespace nebrik::atari::test {
namespace {

const std::filesystem::path kImage =
    std::filesystem::path(NEBRIK_SOURCE_DIR) / "../shared/cpu-tests/6502_functional_test.bin";
constexpr std::uint16_t kStart = 0x0400;
constexpr std::uint16_t kSuccess = 0x3469;
// The test needs about 96 million cycles; a CPU that runs away is stopped well after that.
constexpr std::int64_t kCycleLimit = 400'000'000;
constexpr std::int64_t kSlice = 100'000;

bool loadImage(Memory& memory) {
    std::ifstream file(kImage, std::ios::binary);
    file.read(reinterpret_cast<char*>(memory.data()), static_cast<std::streamsize>(memory.size()));
    return file.gcount() == static_cast<std::streamsize>(memory.size());
}

// Runs in slices and stops where one more instruction leaves PC where it was: a trap.
std::uint16_t runToTrap(Cpu6502& cpu) {
    while (cpu.cycle < kCycleLimit && !cpu.jammed()) {
        cpu.run(cpu.cycle + kSlice);
        const std::uint16_t at = cpu.pc;
        cpu.step();
        if (cpu.pc == at) return at;
    }
    return cpu.pc;
}

TEST(CpuFunctional, PassesKlausDormannsTest) {
    if (!std::filesystem::exists(kImage)) {
        GTEST_SKIP() << "no functional test image at " << kImage;
    }
    auto rig = std::make_unique<CpuRig>();
    ASSERT_TRUE(loadImage(rig->memory)) << "short image " << kImage;
    rig->cpu.pc = kStart;

    const auto start = std::chrono::steady_clock::now();
    const std::uint16_t trap = runToTrap(rig->cpu);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

    EXPECT_FALSE(rig->cpu.jammed()) << "jammed at $" << std::hex << rig->cpu.jammedAt();
    EXPECT_EQ(trap, kSuccess) << "trapped at $" << std::hex << trap
                              << " (see the test's listing for that address)";
    EXPECT_TRUE(rig->io.accesses.empty());
    const double megaCyclesPerSecond = static_cast<double>(rig->cpu.cycle) / seconds.count() / 1e6;
    std::printf("[ figure   ] %lld cycles in %.3f s: %.1f M cycles/s\n",
                static_cast<long long>(rig->cpu.cycle), seconds.count(), megaCyclesPerSecond);
    RecordProperty("mega_cycles_per_second", static_cast<int>(megaCyclesPerSecond));
}

}  // namespace
}  // namespace nebrik::atari::test
