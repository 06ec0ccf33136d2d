// SPDX-License-Identifier: GPL-3.0-or-later
// What runs while the player's window can and cannot be seen: the plan as a table, and the
// player following it over the real decoder and audio library (no device).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/player/Player.h"
#include "app/player/TickPlan.h"
#include "support/TestPaths.h"

namespace nebrik {
namespace {

struct PlanCase {
    const char* what;
    bool shown;
    bool silenceDetection;
    TickPlan plan;
};

const PlanCase kCases[] = {
    {"shown", true, false, {true, 250, false, false}},
    {"shown, silence detection", true, true, {true, 250, false, false}},
    {"out of sight: the clock carries a 1 s device watch",
     false,
     false,
     {false, 1000, false, true}},
    {"out of sight, silence detection: the test looks back on each 250 ms countdown tick",
     false,
     true,
     {false, 250, true, false}},
};

TEST(TickPlanTest, OutOfSightOnlyWhatTheListenerNeedsRuns) {
    for (const PlanCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const TickPlan plan = TickPlan::forPlayer(c.shown, c.silenceDetection);
        EXPECT_EQ(plan.analyserTicks, c.plan.analyserTicks);
        EXPECT_EQ(plan.titleIntervalMs, c.plan.titleIntervalMs);
        EXPECT_EQ(plan.silenceTestLooksBack, c.plan.silenceTestLooksBack);
        EXPECT_EQ(plan.clockCarriesTitleTick, c.plan.clockCarriesTitleTick);
    }
}

// The default playlist the player writes at the end goes to a temporary folder.
class PlayerTickPlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
    }
    QTemporaryDir home_;
};

// The player takes the plan when it is told its window went out of sight, and everything runs as
// before the moment it is back; a silence option switched meanwhile is followed on the next tick.
TEST_F(PlayerTickPlanTest, ThePlayerFollowsThePlanAndComesBackAtOnce) {
    for (const PlanCase& c : kCases) {
        SCOPED_TRACE(c.what);
        Player player(Player::Setup{.audio = {.openDevice = false}, .settings = std::nullopt});
        player.options().setSilenceDetection(c.silenceDetection);
        player.controller().LoadSong(
            QByteArray::fromStdString(test::tunePath("mono3.sap").string()));
        player.controller().StartBClick();
        ASSERT_TRUE(player.controller().Playing());

        player.setShown(c.shown);
        EXPECT_EQ(player.tickPlan(), c.plan);
        EXPECT_EQ(player.analyserTicker().isTicking(), c.plan.analyserTicks);
        EXPECT_EQ(player.marqueeTicker().intervalMs(), c.plan.titleIntervalMs);
        EXPECT_TRUE(player.marqueeTicker().isTicking()) << "the device is always watched";
        EXPECT_TRUE(player.songClockTicker().isTicking()) << "the song time limit goes on";
        EXPECT_EQ(player.silenceLookBack().isRunning(), c.plan.silenceTestLooksBack);

        player.options().setSilenceDetection(!c.silenceDetection);
        player.followTickPlan();
        EXPECT_EQ(player.tickPlan(), TickPlan::forPlayer(c.shown, !c.silenceDetection));

        player.setShown(true);
        EXPECT_TRUE(player.analyserTicker().isTicking());
        EXPECT_EQ(player.marqueeTicker().intervalMs(), TickPlan::kTitleIntervalMs);
        EXPECT_FALSE(player.silenceLookBack().isRunning());
        player.shutDown();
    }
}

}  // namespace
}  // namespace nebrik
