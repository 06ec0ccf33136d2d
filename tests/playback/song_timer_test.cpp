// SPDX-License-Identifier: GPL-3.0-or-later
// The song timer's arithmetic and its move-on rules, driven tick by tick as the main window's
// timers drive it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "playback/OptionValues.h"
#include "playback/Settings.h"
#include "playback/SongTimer.h"

namespace nebrik {
namespace {

using Spectrum = std::array<float, 1025>;

Spectrum silentFrame() { return Spectrum{}; }
Spectrum soundFrame() {
    Spectrum frame{};
    frame[40] = 0.25f;
    return frame;
}

// A player in miniature: moving on loads a new song and starts it, as the controller does.
struct TimerRig {
    test::OptionValues options;
    int moves = 0;
    bool playlistHasEntries = true;
    bool playing = true;
    int nextLengthMs = -1;
    SongTimer timer{options, [this] {
                        ++moves;
                        if (!playlistHasEntries) return false;
                        timer.ResetSongClock();
                        timer.songLoaded(nextLengthMs);
                        timer.ResetSongClock();
                        return true;
                    }};

    // Clock ticks until the first move on; 0 when none came within `limit` ticks.
    int ticksUntilMove(int limit) {
        const int before = moves;
        for (int tick = 1; tick <= limit; ++tick) {
            timer.clockTick();
            if (moves != before) return tick;
        }
        return 0;
    }
};

double limitOf(const char* text) {
    const SongTimeResult parsed = ParseSongTime(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return parsed.days;
}

TEST(SongTimerTest, AddSecondsCountsWholeSecondsInDays) {
    EXPECT_DOUBLE_EQ(SongTimer::AddSeconds(1, 0.0), 1.0 / 86400.0);
    EXPECT_DOUBLE_EQ(SongTimer::AddSeconds(60, 1.0 / 86400.0), 61.0 / 86400.0);
    EXPECT_DOUBLE_EQ(SongTimer::AddSeconds(-30, 90.0 / 86400.0), 60.0 / 86400.0);
    EXPECT_DOUBLE_EQ(SongTimer::AddSeconds(86400, 0.5), 1.5);
}

struct LimitCase {
    const char* name;
    const char* songTime;
    bool jump;
    int lengthMs;
    bool useSongLength;
    int expectedTick;  // the tick that moves on; 0: none within 700 ticks
};

TEST(SongTimerTest, MovesOnAtTheTickThatPassesTheLimit) {
    const LimitCase cases[] = {
        {"default 5:00: the 301st tick", "5:00", true, -1, true, 301},
        {"0:00: the first tick", "0:00", true, -1, true, 1},
        {"0:03 is passed by the 4th tick", "0:03", true, -1, true, 4},
        {"10:30", "10:30", true, -1, true, 631},
        {"59:59 is not reached in 700 ticks", "59:59", true, -1, true, 0},
        {"jump off: the clock runs past the limit", "0:03", false, -1, true, 0},
        {"TIME 0:03.5 ends at 4 s", "5:00", true, 3500, true, 4},
        {"TIME 02:34.02 ends at 155 s", "5:00", true, 154020, true, 155},
        {"TIME 0:04 exactly ends one tick after", "5:00", true, 4000, true, 5},
        {"TIME longer than the limit plays whole", "0:03", true, 10000, true, 11},
        {"without TIME the limit holds", "0:03", true, -1, true, 4},
        {"a zero TIME is no length", "0:03", true, 0, true, 4},
        {"own length switched off", "0:03", true, 10000, false, 4},
        {"own length needs the jump option", "0:03", false, 3500, true, 0},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TimerRig rig;
        rig.options.jump = c.jump;
        rig.options.songLength = c.useSongLength;
        rig.timer.setSongTimeLimit(limitOf(c.songTime));
        rig.timer.songLoaded(c.lengthMs);
        rig.timer.ResetSongClock();
        EXPECT_EQ(rig.ticksUntilMove(700), c.expectedTick);
    }
}

TEST(SongTimerTest, AZeroLimitMovesOnEverySecond) {
    TimerRig rig;
    rig.options.jump = true;
    rig.timer.setSongTimeLimit(limitOf("0:00"));
    for (int tick = 1; tick <= 5; ++tick) rig.timer.clockTick();
    EXPECT_EQ(rig.moves, 5);
    EXPECT_DOUBLE_EQ(rig.timer.SongClock(), 0.0);  // each move started the next song afresh
}

// The clock is told at every tick and every reset, so what is shown never lags a move on.
TEST(SongTimerTest, TheClockIsToldAtEveryTickAndReset) {
    TimerRig rig;
    std::vector<std::int64_t> told;
    rig.timer.setClockListener([&told](std::int64_t seconds) { told.push_back(seconds); });
    rig.options.jump = true;
    rig.timer.setSongTimeLimit(limitOf("0:02"));
    for (int tick = 1; tick <= 4; ++tick) rig.timer.clockTick();
    // Ticks 1 to 3, the move on after the third (its two resets), then tick 1 of the next song.
    EXPECT_EQ(told, (std::vector<std::int64_t>{1, 2, 3, 0, 0, 1}));
    told.clear();
    rig.timer.ResetSongClock();
    EXPECT_EQ(told, std::vector<std::int64_t>{0});
}

TEST(SongTimerTest, CheckingTheJumpOptionLaterMovesOnAtTheNextTick) {
    TimerRig rig;
    rig.timer.setSongTimeLimit(limitOf("0:03"));
    EXPECT_EQ(rig.ticksUntilMove(10), 0);
    rig.options.jump = true;
    EXPECT_EQ(rig.ticksUntilMove(10), 1);
}

TEST(SongTimerTest, WithAnEmptyPlaylistTheClockRunsOnAndEveryTickAsksAgain) {
    TimerRig rig;
    rig.options.jump = true;
    rig.playlistHasEntries = false;
    rig.timer.setSongTimeLimit(limitOf("0:03"));
    for (int tick = 1; tick <= 10; ++tick) rig.timer.clockTick();
    EXPECT_EQ(rig.moves, 7);  // ticks 4..10
    EXPECT_EQ(rig.timer.songClockSeconds(), 10);
}

// A subsong stepped to between two ticks of the clock: its own length counts from the step, to
// the millisecond, not from the clock's last whole second (which began with the first subsong);
// the clock itself runs on as it did.
TEST(SongTimerTest, ASubsongStepBetweenTicksCountsItsLengthFromTheStepItself) {
    test::OptionValues options;
    options.jump = true;
    std::int64_t now = 1000000;
    int moves = 0;
    SongTimer timer(
        options, [&moves] { return ++moves, true; }, [&now] { return now; });
    timer.songLoaded(60000);
    timer.ResetSongClock();  // Start, at `now`
    const auto tickAt = [&](std::int64_t ms) {
        now = ms;
        timer.clockTick();
    };
    for (int second = 1; second <= 11; ++second) tickAt(1000000 + second * 1000);
    now += 900;  // 0.9 s into the clock's twelfth second
    const std::int64_t step = now;
    timer.subsongSelected(19310);  // TIME 00:19.31
    std::int64_t movedAt = 0;
    for (int second = 12; second <= 40 && moves == 0; ++second) {
        tickAt(1000000 + second * 1000);
        if (moves) movedAt = now;
    }
    ASSERT_EQ(moves, 1);
    EXPECT_GT(movedAt - step, 19310) << "the subsong was cut short";
    EXPECT_LE(movedAt - step, 19310 + 1000) << "the first tick past its length moves on";
    EXPECT_EQ(timer.songClockSeconds(), 32) << "the clock ran on through the step";
}

// A subsong step keeps the clock and counts toward the new subsong's own length.
TEST(SongTimerTest, ASubsongStepCountsItsOwnLengthFromTheStep) {
    TimerRig rig;
    rig.options.jump = true;
    rig.timer.songLoaded(60000);
    rig.timer.ResetSongClock();
    EXPECT_EQ(rig.ticksUntilMove(2), 0);
    rig.timer.subsongSelected(2500);
    EXPECT_EQ(rig.ticksUntilMove(10), 3);
    EXPECT_EQ(rig.moves, 1);

    TimerRig fallback;  // a stepped-to subsong without TIME falls back to the limit
    fallback.options.jump = true;
    fallback.timer.setSongTimeLimit(limitOf("0:05"));
    fallback.timer.songLoaded(60000);
    fallback.timer.ResetSongClock();
    EXPECT_EQ(fallback.ticksUntilMove(2), 0);
    fallback.timer.subsongSelected(-1);
    EXPECT_EQ(fallback.ticksUntilMove(10), 4);  // the clock, never reset, passes 5 s at 6 s
}

// A pause holds the clock within its second: the time paused is no part of the song, and the
// next whole second comes after what was left of the held one. A seek sets the clock to the
// subsong's new place, counted from where the subsong began on the clock.
TEST(SongTimerTest, APauseHoldsTheClockAndASeekSetsIt) {
    test::OptionValues options;
    std::int64_t now = 500000;
    SongTimer timer(
        options, [] { return true; }, [&now] { return now; });
    std::vector<std::int64_t> told;
    timer.setClockListener([&told](std::int64_t seconds) { told.push_back(seconds); });
    timer.songLoaded(-1);
    timer.ResetSongClock();
    now += 1000;
    timer.clockTick();
    now += 300;
    timer.holdClock();
    now += 60000;  // paused for a minute
    EXPECT_EQ(timer.subsongPositionMs(), 1300);
    EXPECT_EQ(timer.releaseClock(), 700);
    now += 200;
    EXPECT_EQ(timer.subsongPositionMs(), 1500);

    now += 400;  // 1.9 s: a subsong begins here
    timer.subsongSelected(-1);
    EXPECT_EQ(timer.jumpTo(60250), 850);
    EXPECT_EQ(timer.subsongPositionMs(), 60250);
    EXPECT_EQ(timer.songClockSeconds(), 62) << "1.9 s before the subsong, 60.25 s into it";
    EXPECT_EQ(timer.jumpTo(-5), 100) << "before the beginning is the beginning";
    EXPECT_EQ(timer.subsongPositionMs(), 0);
    EXPECT_EQ(told, (std::vector<std::int64_t>{0, 1, 62, 1}));
}

struct UnitsCase {
    double magnitude;
    std::uint16_t units;
};

TEST(SongTimerTest, SilenceUnitsRoundHalvesToEvenAndKeepTheLow16Bits) {
    const UnitsCase cases[] = {
        {0.0, 0},
        {0.001, 0},
        {0.0011, 1},
        {0.003, 2},
        {0.005, 2},
        {0.007, 4},
        {-0.004, 2},
        {1.0, 500},
        {131.072, 0},
        {131.074, 1},
        {200.0, 34464},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {std::numeric_limits<double>::infinity(), 1},
    };
    for (const UnitsCase& c : cases) {
        SCOPED_TRACE(c.magnitude);
        EXPECT_EQ(SongTimer::silenceUnits(c.magnitude), c.units);
    }
}

struct SilenceCase {
    const char* name;
    std::vector<std::pair<std::size_t, float>> bins;
    bool silent;
};

TEST(SongTimerTest, CheckSilenceSumsBinsZeroTo500In16Bits) {
    const SilenceCase cases[] = {
        {"digital silence", {}, true},
        {"a bin just above 0.001 is sound", {{10, 0.0011f}}, false},
        {"a bin of 0.0009 is not", {{10, 0.0009f}}, true},
        {"bin 0 counts", {{0, 0.01f}}, false},
        {"bin 500 counts", {{500, 0.01f}}, false},
        {"bin 501 and above do not", {{501, 0.9f}, {1024, 0.9f}}, true},
        {"256 bins of 256 units wrap to 0", {}, true},
    };
    for (const SilenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::OptionValues options;
        options.silence = true;
        SongTimer timer(options, [] { return true; });
        Spectrum frame{};
        for (const auto& [bin, value] : c.bins) frame[bin] = value;
        if (std::string(c.name).starts_with("256"))
            for (std::size_t bin = 0; bin < 256; ++bin) frame[bin] = 0.512f;
        EXPECT_EQ(timer.CheckSilence(frame), c.silent);
        EXPECT_EQ(timer.SilenceCount(), c.silent ? 1 : 0);
    }
}

TEST(SongTimerTest, WithSilenceDetectionOffNothingIsCounted) {
    TimerRig rig;
    const Spectrum silent = silentFrame();
    EXPECT_FALSE(rig.timer.CheckSilence(silent));
    for (int i = 0; i < 100; ++i) {
        rig.timer.testSpectrumForSilence(silent, true);
        if (i % 7 == 0) rig.timer.marqueeTick(true);
    }
    EXPECT_EQ(rig.timer.SilenceCount(), 0);
    EXPECT_EQ(rig.timer.SilenceCountdown(), SongTimer::kSilenceCountdownStart);
    EXPECT_EQ(rig.moves, 0);
}

// Real time in milliseconds: the analyser ticks every 35 ms, the marquee every 250 ms (its
// first tick at `marqueePhaseMs`); sound until `soundEndsMs`, silence after it.
struct Timeline {
    int soundEndsMs;
    int marqueePhaseMs;
    std::vector<int> soundBlipsMs = {};  // single sounding frames inside the silence
    int endMs = 6000;
    bool stopAtFirstMove = true;
};

// The time of the first move on, or -1 (also when not stopping there).
int runTimeline(TimerRig& rig, const Timeline& t) {
    const Spectrum sound = soundFrame();
    const Spectrum silent = silentFrame();
    for (int ms = 1; ms <= t.endMs; ++ms) {
        if (ms % 35 == 0) {
            bool blip = false;
            for (int at : t.soundBlipsMs) blip = blip || (ms >= at && ms < at + 35);
            rig.timer.testSpectrumForSilence(ms <= t.soundEndsMs || blip ? sound : silent,
                                             rig.playing);
        }
        if (ms >= t.marqueePhaseMs && (ms - t.marqueePhaseMs) % 250 == 0) {
            const int before = rig.moves;
            rig.timer.marqueeTick(rig.playing);
            if (rig.moves != before && t.stopAtFirstMove) return ms;
        }
    }
    return -1;
}

TEST(SongTimerTest, OneToOneAndAQuarterSecondsAfterTheSoundStopsTheNextPickStarts) {
    for (int phase = 1; phase <= 250; phase += 17) {
        for (int soundEnds : {1000, 1010, 1237}) {
            SCOPED_TRACE(std::to_string(phase) + " / " + std::to_string(soundEnds));
            TimerRig rig;
            rig.options.silence = true;
            rig.timer.songLoaded(-1);
            const int lastSoundFrame = soundEnds / 35 * 35;
            const int movedAt = runTimeline(rig, {soundEnds, phase});
            ASSERT_GT(movedAt, 0);
            EXPECT_GE(movedAt - lastSoundFrame, 1000);
            EXPECT_LE(movedAt - lastSoundFrame, 1250 + 35);
            EXPECT_EQ(rig.moves, 1);
        }
    }
}

TEST(SongTimerTest, ASingleSoundingFrameStartsTheSilentTimeAnew) {
    TimerRig rig;
    rig.options.silence = true;
    rig.timer.songLoaded(-1);
    const int withoutBlip = runTimeline(rig, {1000, 100});
    TimerRig blipRig;
    blipRig.options.silence = true;
    blipRig.timer.songLoaded(-1);
    const int withBlip = runTimeline(blipRig, {1000, 100, {1820}});
    ASSERT_GT(withoutBlip, 0);
    ASSERT_GT(withBlip, 0);
    EXPECT_GE(withBlip - 1820, 1000 - 35);
    EXPECT_GT(withBlip, withoutBlip + 500);
}

TEST(SongTimerTest, WithAnEmptyPlaylistTheCountdownFallsBelowOne) {
    TimerRig rig;
    rig.options.silence = true;
    rig.playlistHasEntries = false;
    rig.timer.songLoaded(-1);
    EXPECT_EQ(runTimeline(rig, {0, 10, {}, 3000, false}), -1);
    EXPECT_EQ(rig.moves, 1);  // asked once, at 1; nothing more until sound comes back
    EXPECT_LT(rig.timer.SilenceCountdown(), 1);
    EXPECT_GT(rig.timer.SilenceCount(), 0);
}

TEST(SongTimerTest, NothingIsCountedWhileStoppedSoStopNeverStartsAnotherSong) {
    TimerRig rig;
    rig.options.silence = true;
    rig.playing = false;
    rig.timer.songLoaded(-1);
    EXPECT_EQ(runTimeline(rig, {500, 10}), -1);
    EXPECT_EQ(rig.moves, 0);
    EXPECT_EQ(rig.timer.SilenceCount(), 0);
}

TEST(SongTimerTest, ASongSilentFromItsStartAfterASilenceMoveMovesOnToo) {
    TimerRig rig;
    rig.options.silence = true;
    rig.timer.songLoaded(-1);
    const int first = runTimeline(rig, {500, 10});
    ASSERT_GT(first, 0);
    EXPECT_GT(runTimeline(rig, {0, 10}), 0);
    EXPECT_EQ(rig.moves, 2);
}

}  // namespace
}  // namespace nebrik
