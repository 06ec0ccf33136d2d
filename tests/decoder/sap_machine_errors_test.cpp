// SPDX-License-Identifier: GPL-3.0-or-later
// Tunes that misbehave cannot hang the player: a routine that never returns where it must, or a
// 6502 that jams, ends the song with a reason the user can read; calls that make no sense are
// refused the same way.
#include <gtest/gtest.h>

#include "decoder/SapMachineRig.h"

namespace nebrik::test {
namespace {

// Somewhat more than the time a routine is given to return.
constexpr std::int64_t kBeyondTheLimit =
    (SapMachinePlayer::kRoutineLimitSeconds + 2) * std::int64_t{1773447};

TEST(SapMachineErrors, RunawayTunesStopWithTheirReason) {
    struct Case {
        const char* file;
        const char* error;  // empty: the tune plays on
    };
    const std::vector<Case> cases = {
        {"init-forever.sap", "The tune's INIT routine never returns"},
        {"player-forever.sap", "The tune's PLAYER routine never returns"},
        {"setup-forever.sap", "The tune's player never returns from its set-up call"},
        {"player-jams.sap", "The 6502 stopped at $2007 (illegal instruction $12)"},
        {"init-loops-d.sap", ""},    // a type D INIT may loop for ever
        {"player-loops-d.sap", ""},  // and so may its PLAYER
    };
    for (const Case& c : cases) {
        SapMachineRig rig = SapMachineRig::fixture(c.file);
        ASSERT_TRUE(rig.player->startSong(0).ok) << c.file;
        const SapMachineStatus status = rig.player->runUntil(kBeyondTheLimit);
        EXPECT_EQ(status.ok, *c.error == '\0') << c.file;
        EXPECT_EQ(status.error, c.error) << c.file;
        if (status.ok) continue;
        // Stopped for good: the next call runs nothing and says the same.
        const std::int64_t stoppedAt = rig.player->cycle();
        const SapMachineStatus again = rig.player->runUntil(2 * kBeyondTheLimit);
        EXPECT_FALSE(again.ok) << c.file;
        EXPECT_EQ(again.error, c.error) << c.file;
        EXPECT_EQ(rig.player->cycle(), stoppedAt) << c.file;
        // A new start plays again until the fault comes back.
        EXPECT_TRUE(rig.player->startSong(0).ok) << c.file;
        EXPECT_EQ(rig.player->runUntil(rig.player->cycle() + kBeyondTheLimit).error, c.error)
            << c.file;
    }
}

TEST(SapMachineErrors, CallsThatMakeNoSenseAreRefused) {
    SapWriteLog log;
    auto player = std::make_unique<SapMachinePlayer>(log);
    EXPECT_EQ(player->runUntil(1000).error, "No SAP file is loaded");
    EXPECT_EQ(player->startSong(0).error, "No SAP file is loaded");

    SapMachineRig rig = SapMachineRig::fixture("startup.sap");  // 3 songs
    EXPECT_EQ(rig.player->startSong(3).error, "The tune has no song 4");
    EXPECT_EQ(rig.player->startSong(-1).error, "The tune has no song 0");
    EXPECT_TRUE(rig.player->startSong(2).ok);

    // A header that does not belong to the bytes given.
    SapHeader header = rig.header;
    header.blocks[0].fileOffset = rig.file.size();
    EXPECT_EQ(rig.player->load(header, rig.file).error,
              "The SAP file does not hold the data block at $2000");
}

// Blocks reaching into the I/O area leave the chips and the stub alone: bytes there would reach
// the chips on the machine, not RAM.
TEST(SapMachineErrors, BlocksOverTheIoAreaDoNotReachIt) {
    SapBytes sap;
    sap.line("TYPE B").line("INIT 2000").line("PLAYER 200B");
    sap.block(0x2000, toneCode());
    sap.block(0xD100, std::vector<std::uint8_t>(0x100, 0x02));  // JAMs over the stub page
    SapMachineRig rig(sap.bytes());
    ASSERT_TRUE(rig.startSongAfterResets(0).ok);
    const SapMachineStatus status = rig.player->runUntil(10 * kFrameCycles);
    EXPECT_TRUE(status.ok) << status.error;
    const auto tone = rig.log.to(kAudf1);
    ASSERT_EQ(tone.size(), 1u);
    EXPECT_EQ(tone[0].value, 0x47);
}

}  // namespace
}  // namespace nebrik::test
