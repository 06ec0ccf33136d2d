// SPDX-License-Identifier: GPL-3.0-or-later
// The machine counts what ties a tune to its timing or to POKEY's randomness (WSYNC writes,
// VCOUNT reads, RANDOM reads, two-tone turned on), whatever mirror address the tune uses, and
// starts counting afresh with every subsong.
#include <gtest/gtest.h>

#include "decoder/DecoderTestSupport.h"
#include "decoder/SapMachineRig.h"

namespace nebrik::test {
namespace {

struct AccessCase {
    const char* what;
    std::vector<std::uint8_t> init;  // INIT's code before its RTS
    bool stereo;
    atari::TimingAccesses expected;
};

TEST(SapMachineAccesses, EachKindIsCountedWhereverTheTuneReachesIt) {
    const std::vector<AccessCase> cases = {
        {"nothing but sound", {0xA9, 0xAA, 0x8D, 0x01, 0xD2, 0xAD, 0x0E, 0xD2}, false, {}},
        {"WSYNC twice, once at a mirror",
         {0x8D, 0x0A, 0xD4, 0x8E, 0x5A, 0xD4},
         false,
         {2, 0, 0, 0}},
        {"VCOUNT three times",
         {0xAD, 0x0B, 0xD4, 0xAE, 0x0B, 0xD4, 0xAC, 0x1B, 0xD4},
         false,
         {0, 3, 0, 0}},
        {"RANDOM of both chips", {0xAD, 0x0A, 0xD2, 0xAD, 0x1A, 0xD2}, true, {0, 0, 2, 0}},
        {"SKCTL with and without two-tone",
         {0xA9, 0x8B, 0x8D, 0x0F, 0xD2, 0xA9, 0x03, 0x8D, 0x0F, 0xD2, 0xA9, 0x08, 0x8D, 0x1F, 0xD2},
         true,
         {0, 0, 0, 2}},
    };
    for (const AccessCase& c : cases) {
        SCOPED_TRACE(c.what);
        SapBytes sap;
        sap.line("TYPE B").line("INIT 2000").line("PLAYER 2100");
        if (c.stereo) sap.line("STEREO");
        std::vector<std::uint8_t> init = c.init;
        init.push_back(0x60);
        sap.block(0x2000, init).block(0x2100, {0x60});
        SapMachineRig rig(sap.bytes());
        for (int round = 0; round < 2; ++round) {  // a restart counts afresh
            ASSERT_TRUE(rig.player->startSong(0).ok);
            ASSERT_TRUE(rig.player->runUntil(rig.player->cycle() + 3 * 312 * 114).ok);
            const atari::TimingAccesses& seen = rig.player->machine().timingAccesses();
            EXPECT_EQ(seen.wsyncWrites, c.expected.wsyncWrites);
            EXPECT_EQ(seen.vcountReads, c.expected.vcountReads);
            EXPECT_EQ(seen.randomReads, c.expected.randomReads);
            EXPECT_EQ(seen.twoToneWrites, c.expected.twoToneWrites);
            EXPECT_EQ(seen.any(), c.expected.any());
        }
    }
}

}  // namespace
}  // namespace nebrik::test
