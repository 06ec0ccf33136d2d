// SPDX-License-Identifier: GPL-3.0-or-later
// The player's three periodic tickers: what each tick does, and that the analyser and
// the title pause while they cannot be seen, over the real controller and audio library.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

#include "app/player/AnalyserTicker.h"
#include "app/player/MarqueeTicker.h"
#include "app/player/SongClockTicker.h"
#include "app/player/TickSchedule.h"
#include "playback/PlaybackController.h"
#include "playback/SongTimer.h"
#include "playback/StoredOptions.h"
#include "support/TestPaths.h"

namespace nebrik {
namespace {

// Lets the event loop run until `done` holds or two seconds pass.
template <typename Predicate>
bool runUntil(Predicate done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class TickersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(audio_.init(audio::AudioLibrary::Options{.openDevice = false}));
        ASSERT_TRUE(sap_.LoadSapLibrary());
        controller_ = std::make_unique<PlaybackController>(sap_, audio_);
    }
    audio::AudioLibrary audio_;
    SapLibrary sap_;
    std::unique_ptr<PlaybackController> controller_;
};

TEST_F(TickersTest, AnalyserDrawsOnlyWhileShownAndStopsUnlessTheSpectrumIsWanted) {
    AnalyserTicker ticker(audio_, *controller_);
    int fetched = 0;
    int drawn = 0;
    QObject::connect(&ticker, &AnalyserTicker::spectrumFetched, [&](const float*) { ++fetched; });
    QObject::connect(&ticker, &AnalyserTicker::frameDue, [&](const float*) { ++drawn; });
    EXPECT_FALSE(ticker.isTicking()) << "idle until the first Start";

    ticker.setRunning(true);
    ASSERT_TRUE(runUntil([&] { return drawn >= 2; }));
    EXPECT_EQ(fetched, drawn);

    ticker.setShown(false);
    EXPECT_FALSE(ticker.isTicking());

    ticker.setSpectrumWantedWhileHidden(true);
    const int drawnBefore = drawn;
    const int fetchedBefore = fetched;
    ASSERT_TRUE(runUntil([&] { return fetched >= fetchedBefore + 2; }));
    EXPECT_EQ(drawn, drawnBefore) << "nothing is drawn while hidden";

    ticker.setRunning(false);
    EXPECT_FALSE(ticker.isTicking());
}

// Nothing playing: the spectrum handed on is digital silence, whatever was fetched before.
TEST_F(TickersTest, AnalyserHandsOnSilenceWhenNothingPlays) {
    AnalyserTicker ticker(audio_, *controller_);
    bool silent = false;
    QObject::connect(&ticker, &AnalyserTicker::spectrumFetched, [&](const float* fft) {
        silent =
            std::all_of(fft, fft + audio::kFftMagnitudes + 1, [](float v) { return v == 0.0f; });
    });
    ticker.setRunning(true);
    EXPECT_TRUE(runUntil([&] { return silent; }));
}

TEST_F(TickersTest, MarqueeTicksAlwaysAndStepsOnlyWhileShown) {
    MarqueeTicker ticker;
    int ticks = 0;
    int steps = 0;
    QObject::connect(&ticker, &MarqueeTicker::ticked, [&] { ++ticks; });
    QObject::connect(&ticker, &MarqueeTicker::stepDue, [&] { ++steps; });
    ticker.start();
    ASSERT_TRUE(runUntil([&] { return steps >= 1; }));
    ticker.setShown(false);
    const int stepsBefore = steps;
    const int ticksBefore = ticks;
    ASSERT_TRUE(runUntil([&] { return ticks >= ticksBefore + 2; }));
    EXPECT_EQ(steps, stepsBefore);
}

TEST_F(TickersTest, SongClockCountsOnlyWhilePlaying) {
    SongClockTicker ticker;
    StoredOptions options;
    options.setUseSongLength(false);
    SongTimer songTimer(options, [] { return false; });
    QObject::connect(controller_.get(), &PlaybackController::outputRestarted,
                     [&] { songTimer.ResetSongClock(); });
    QObject::connect(&ticker, &SongClockTicker::secondElapsed, [&] { songTimer.clockTick(); });
    QObject::connect(controller_.get(), &PlaybackController::timersChanged,
                     [&] { ticker.setRunning(controller_->clockRunning()); });
    controller_->LoadSong(QByteArray::fromStdString(test::tunePath("mono3.sap").string()));
    controller_->StartBClick();
    EXPECT_TRUE(ticker.isTicking());
    ASSERT_TRUE(runUntil([&] { return songTimer.songClockSeconds() >= 1; }));
    controller_->StopBClick();
    EXPECT_FALSE(ticker.isTicking());
    EXPECT_EQ(songTimer.songClockSeconds(), 0);
}

// A tick taken early (sharing the analyser's wake-up) leaves the next one where the schedule had
// it: the clock's seconds must not shrink. Stopped, nothing is taken.
TEST(TickScheduleTest, ATickTakenEarlyKeepsTheNextOnItsSchedule) {
    TickSchedule schedule(10000);
    int ticks = 0;
    QObject::connect(&schedule, &TickSchedule::due, [&] { ++ticks; });
    schedule.takeIfDueWithin(60000);
    EXPECT_EQ(ticks, 0) << "not started";

    schedule.start();
    EXPECT_GT(schedule.msUntilDue(), 9000);
    schedule.takeIfDueWithin(5000);
    EXPECT_EQ(ticks, 0) << "not due within the slack";
    schedule.takeIfDueWithin(10000);
    EXPECT_EQ(ticks, 1);
    EXPECT_GT(schedule.msUntilDue(), 15000) << "the next tick is two intervals after the start";
    schedule.takeIfDueWithin(10000);
    EXPECT_EQ(ticks, 1);

    schedule.stop();
    EXPECT_EQ(schedule.msUntilDue(), -1);
    schedule.takeIfDueWithin(60000);
    EXPECT_EQ(ticks, 1);
}

// A new period counts from the tick that fell due last: slowed down, the next tick moves out by
// the difference; sped up again, it comes back to where the old period had it.
TEST(TickScheduleTest, ANewIntervalCountsFromTheLastTick) {
    TickSchedule schedule(10000);
    schedule.start();
    schedule.setIntervalMs(40000);
    EXPECT_EQ(schedule.intervalMs(), 40000);
    EXPECT_GT(schedule.msUntilDue(), 39000);
    schedule.setIntervalMs(10000);
    EXPECT_GT(schedule.msUntilDue(), 9000);
    EXPECT_LE(schedule.msUntilDue(), 10000);
    schedule.setIntervalMs(20);
    EXPECT_LE(schedule.msUntilDue(), 20);
    int ticks = 0;
    QObject::connect(&schedule, &TickSchedule::due, [&] { ++ticks; });
    EXPECT_TRUE(runUntil([&] { return ticks >= 2; })) << "the timer follows the new period";
}

// A thread held up for more than an interval gets one tick, not a burst to catch up.
TEST(TickScheduleTest, ATickMoreThanAnIntervalLateRestartsTheSchedule) {
    TickSchedule schedule(200);
    int ticks = 0;
    QObject::connect(&schedule, &TickSchedule::due, [&] { ++ticks; });
    schedule.start();
    QThread::msleep(450);
    schedule.takeIfDueWithin(0);
    EXPECT_EQ(ticks, 1);
    EXPECT_GT(schedule.msUntilDue(), 0);
}

}  // namespace
}  // namespace nebrik
