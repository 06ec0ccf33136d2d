// SPDX-License-Identifier: GPL-3.0-or-later
// Our fixture tunes of every SAP type on the machine: the POKEY writes they make, with their
// machine cycles, are the ones their code and their type's calling rules lead to.
#include <gtest/gtest.h>

#include "decoder/SapMachineRig.h"

namespace nebrik::test {
namespace {

using Writes = std::vector<SapWriteLog::Write>;

// INIT reports the registers it was entered with, then PLAYER counts its calls. Cycles: INIT's
// JMP takes 0-2 and its stores write on cycles 6, 10, 14; PLA and the next store bring the P
// write to CPU cycle 25, which the first refresh cycle (25) pushes to 26; the S write at CPU
// cycle 31 lands after three refresh cycles, on 34. RTS and the trap end INIT at CPU cycle 40,
// where the first PLAYER call, due since cycle 0, begins: its store writes 14 CPU cycles
// later, on CPU cycle 54, machine cycle 63. Later calls start on the frame's first cycle.
TEST(SapMachineTypes, TypeBEntersInitWithTheSongAndCallsPlayerEveryFrame) {
    SapMachineRig rig = SapMachineRig::fixture("startup.sap");
    ASSERT_TRUE(rig.player->startSong(1).ok);
    ASSERT_TRUE(rig.player->runUntil(3 * kFrameCycles + 100).ok);
    const Writes expected = resetWrites(0) + Writes{
                                                 {6, 0, kAudf1, 1},      // A: the song
                                                 {10, 0, kAudc1, 0},     // X
                                                 {14, 0, kAudf2, 0},     // Y
                                                 {26, 0, kAudc2, 0x30},  // P: I clear
                                                 {34, 0, kAudf3, 0xFD},  // S: a return address
                                                 {63, 0, kAudf4, 1},
                                                 {kFrameCycles + 14, 0, kAudf4, 2},
                                                 {2 * kFrameCycles + 14, 0, kAudf4, 3},
                                                 {3 * kFrameCycles + 14, 0, kAudf4, 4},
                                             };
    EXPECT_EQ(rig.log.writes, expected);
}

// A new subsong switches the machine on again: the same writes, moved to the cycle of the
// restart, with the new song in A and PLAYER's counter starting over.
TEST(SapMachineTypes, StartingASongRestartsTheMachine) {
    SapMachineRig rig = SapMachineRig::fixture("startup.sap");
    ASSERT_TRUE(rig.player->startSong(0).ok);
    ASSERT_TRUE(rig.player->runUntil(kFrameCycles + 5000).ok);
    const Writes first = rig.log.writes;
    rig.log.writes.clear();

    const std::int64_t restart = rig.player->cycle();
    ASSERT_TRUE(rig.player->startSong(2).ok);
    ASSERT_TRUE(rig.player->runUntil(restart + kFrameCycles + 5000).ok);
    Writes shifted = first;
    for (SapWriteLog::Write& w : shifted) w.cycle += restart;
    shifted[11].value = 2;  // INIT's A
    EXPECT_EQ(rig.log.writes, shifted);
    EXPECT_EQ(rig.player->machine().ram()[0x80], 2) << "PLAYER's counter starts over";
}

// The set-up entry PLAYER+3 is called twice (MUSIC in X/Y with A = $70, then the song in X
// with A = 0), PLAYER+6 once a frame; the code starts at PLAYER+3. Cycles as worked out for
// the fixture: the second call's writes pass four and five refresh cycles.
TEST(SapMachineTypes, TypeCSetsUpTheMusicThenTheSongThenPlays) {
    SapMachineRig rig = SapMachineRig::fixture("cmc.sap");
    ASSERT_TRUE(rig.player->startSong(1).ok);
    ASSERT_TRUE(rig.player->runUntil(2 * kFrameCycles + 100).ok);
    const Writes expected = resetWrites(0) + Writes{
                                                 {10, 0, kAudf1, 0x56},  // MUSIC low
                                                 {14, 0, kAudc1, 0x34},  // MUSIC high
                                                 {38, 0, kAudf2, 0x00},  // A
                                                 {43, 0, kAudc2, 0x01},  // the song
                                                 {70, 0, kAudf4, 1},
                                                 {kFrameCycles + 14, 0, kAudf4, 2},
                                                 {2 * kFrameCycles + 14, 0, kAudf4, 3},
                                             };
    EXPECT_EQ(rig.log.writes, expected);
}

// INIT loops for ever, writing once a line; PLAYER interrupts it every 156 lines, first before
// INIT's first instruction, and spoils every register and flag, which INIT must not notice.
TEST(SapMachineTypes, TypeDPlayerInterruptsALoopingInitUnnoticed) {
    constexpr std::int64_t kCall = 156 * 114;
    constexpr int kCalls = 40;
    SapMachineRig rig = SapMachineRig::fixture("digi.sap");
    ASSERT_TRUE(rig.startSongAfterResets(0).ok);
    ASSERT_TRUE(rig.player->runUntil(kCalls * kCall - kCall / 2).ok);

    const Writes calls = rig.log.to(kAudf4);
    ASSERT_EQ(calls.size(), std::size_t{kCalls});
    EXPECT_EQ(calls[0].cycle, 14);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].value, i + 1);
        // The call waits for INIT's instruction under way when it falls due.
        EXPECT_GE(calls[i].cycle, static_cast<std::int64_t>(i) * kCall + 14) << "call " << i;
        EXPECT_LE(calls[i].cycle, static_cast<std::int64_t>(i) * kCall + 14 + 8) << "call " << i;
    }

    const Writes up = rig.log.to(kAudc1);
    const Writes down = rig.log.to(kAudc2);
    ASSERT_GT(up.size(), std::size_t{kCalls * 150});
    ASSERT_GE(down.size() + 1, up.size());  // the run may end between the two writes
    EXPECT_GT(up[0].cycle, calls[0].cycle) << "the first PLAYER call comes before INIT";
    for (std::size_t i = 1; i < down.size(); ++i) {
        EXPECT_EQ(up[i].value, static_cast<std::uint8_t>(i)) << "X lost at write " << i;
        EXPECT_EQ(down[i].value, static_cast<std::uint8_t>(-static_cast<int>(i)))
            << "Y lost at write " << i;
        // PLAYER runs inside INIT's wait for the line's end: from its first WSYNC on, INIT
        // keeps its pace of a line.
        if (i >= 2) {
            EXPECT_EQ(up[i].cycle - up[i - 1].cycle, 114) << "write " << i;
        }
    }
    EXPECT_TRUE(rig.log.to(kAudc3).empty()) << "the carry INIT set was lost";
}

// POKEY timer 1 at 15 kHz with AUDF1 = 3 interrupts every 456 cycles through $FFFE, with no
// CLI in the tune: while INIT loops (type D) and while the machine idles after INIT returned
// (type B). PLAYER's calls go on meanwhile.
TEST(SapMachineTypes, TimerIrqsReachTheTuneThroughItsVector) {
    constexpr int kIrqs = 300;
    constexpr std::int64_t kPeriod = 4 * 114;
    for (const char* name : {"irq-d.sap", "irq-b.sap"}) {
        SapMachineRig rig = SapMachineRig::fixture(name);
        ASSERT_TRUE(rig.startSongAfterResets(0).ok);
        ASSERT_TRUE(rig.player->runUntil(kIrqs * kPeriod + 2000).ok) << name;
        const Writes irqs = rig.log.to(kAudc1);
        ASSERT_GE(irqs.size(), std::size_t{kIrqs}) << name;
        for (std::size_t i = 0; i < irqs.size(); ++i) {
            ASSERT_EQ(irqs[i].value, static_cast<std::uint8_t>(i + 1)) << name;
        }
        // PLAYER holds IRQs off while it runs, so single gaps vary; their sum does not.
        const std::int64_t span = irqs[kIrqs - 1].cycle - irqs[0].cycle;
        EXPECT_LE(std::abs(span - (kIrqs - 1) * kPeriod), 40) << name;
        EXPECT_EQ(rig.log.to(kAudf4).size(), std::size_t{kIrqs * kPeriod / kFrameCycles + 1})
            << name;
    }
}

// Every 78 lines $45 counts down; when it reaches 0, $B07B counts up. INIT sets $45 to 2 after
// the first count (at cycle 0), then to 3 after each move of $B07B: the moves come on counts
// 2, 5, 8, ... and INIT reports each a few cycles later.
TEST(SapMachineTypes, TypeSCountsDownEverySeventyEightLines) {
    constexpr std::int64_t kCount = 78 * 114;
    SapMachineRig rig = SapMachineRig::fixture("countdown.sap");
    ASSERT_TRUE(rig.startSongAfterResets(0).ok);
    ASSERT_TRUE(rig.player->runUntil(30 * kCount).ok);
    const Writes moves = rig.log.to(kAudf1);
    ASSERT_EQ(moves.size(), 10u);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const std::int64_t due = static_cast<std::int64_t>(2 + 3 * i) * kCount;
        EXPECT_EQ(moves[i].value, i + 1);
        EXPECT_GE(moves[i].cycle, due) << "move " << i;
        EXPECT_LE(moves[i].cycle, due + 30) << "move " << i;
    }
}

// TYPE R: the frames go to $D200-$D208 every FASTPLAY lines from cycle 0 on; after the last
// one nothing more is written. A stereo file resets both chips and plays on the first.
TEST(SapMachineTypes, TypeRWritesItsFramesAsTheyCome) {
    constexpr std::int64_t kCall = 156 * 114;
    for (const bool stereo : {false, true}) {
        std::string text = "SAP\r\nNAME \"Frames\"\r\nTYPE R\r\nFASTPLAY 156\r\n";
        if (stereo) text += "STEREO\r\n";
        text += "\r\n";
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        for (int frame = 0; frame < 3; ++frame) {
            for (int reg = 0; reg < 9; ++reg)
                bytes.push_back(static_cast<std::uint8_t>(frame * 16 + reg));
        }
        SapMachineRig rig(bytes);
        ASSERT_TRUE(rig.player->startSong(0).ok);
        ASSERT_TRUE(rig.player->runUntil(6 * kCall).ok);
        Writes expected = resetWrites(0, stereo ? 2 : 1);
        for (int frame = 0; frame < 3; ++frame) {
            for (std::uint8_t reg = 0; reg < 9; ++reg) {
                expected.push_back(
                    {frame * kCall, 0, reg, static_cast<std::uint8_t>(frame * 16 + reg)});
            }
        }
        EXPECT_EQ(rig.log.writes, expected) << (stereo ? "stereo" : "mono");
    }
}

TEST(SapMachineTypes, ClockAndFrameFollowTheVideoStandard) {
    struct Case {
        const char* line;
        double clockHz;
        int lines;
    };
    for (const Case& c : {Case{"TYPE B", 1773447.0, 312}, Case{"NTSC", 1789772.5, 262}}) {
        SapBytes sap;
        sap.line("TYPE B").line("INIT 2000").line("PLAYER 200B").line(c.line);
        sap.block(0x2000, toneCode());
        SapMachineRig rig(sap.bytes());
        ASSERT_TRUE(rig.player->startSong(0).ok);
        EXPECT_DOUBLE_EQ(rig.player->clockHz(), c.clockHz) << c.line;
        EXPECT_EQ(rig.player->linesPerFrame(), c.lines) << c.line;
        EXPECT_EQ(SapMachinePlayer::cyclesPerLine(), 114);
    }
}

}  // namespace
}  // namespace nebrik::test
