// SPDX-License-Identifier: GPL-3.0-or-later
// The real player remembers across a restart: the volume, an effect, where its window stood and
// the entry and subsong that played last, on which the next start stands, stopped.
#include <gtest/gtest.h>

#include <QFile>

#include "e2e/PlayerProcess.h"
#include "e2e/PrivateBus.h"
#include "e2e/XDesktop.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

// Yields an empty array when the file cannot be opened, so the contains checks below then fail as
// ordinary expectations. Call it once the player has exited, since the settings are written on the
// way out.
QByteArray settingsOf(const PlayerEnvironment& env) {
    QFile file(env.path(QStringLiteral("config/nebrik/nebrik.ini")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The player's own way out: SIGTERM closes its window, which writes the settings.
bool closeGracefully(PlayerProcess& player) {
    player.process().terminate();
    // The exit code means something only after the process has finished, so the wait comes first
    // and a timeout already gives false.
    return player.process().waitForFinished(kWaitMs) && player.process().exitCode() == 0;
}

TEST(RememberE2E, ARestartBringsBackVolumeEffectWindowPlaceAndSubsong) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (xvfb-run)";
    if (!haveBusTools()) GTEST_SKIP() << "no dbus-daemon or playerctl";
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    PlayerEnvironment env;
    const QString mono3 = QString::fromStdString(tunePath("mono3.sap").string());
    // Outlives the first player's block because the second run's window is compared with it.
    QRect moved;
    {
        PlayerProcess player(env);
        // The environment is handed over at launch, so this has to precede start(); playerctl then
        // asks on the same private bus.
        player.setEnvironmentVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        ASSERT_TRUE(player.start({mono3}));
        const QString window = player.waitForWindow();
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(waitForReply(bus, {QStringLiteral("status")}, QStringLiteral("Playing")));
        // The keys below are sent without a window id and go to whichever window has the focus.
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        // One period steps from the tune's default subsong, number 2 counted from one, to number
        // 3.
        for (const char* key : {"Down", "Down", "r", "period"})
            runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(key)});
        // xdotool returns before the player has acted, so these replies show that the keys arrived
        // before the window is moved and closed.
        ASSERT_TRUE(waitForReply(bus, {QStringLiteral("volume")}, QStringLiteral("0.800000")));
        ASSERT_TRUE(waitForReply(bus,
                                 {QStringLiteral("metadata"), QStringLiteral("xesam:trackNumber")},
                                 QStringLiteral("3")));
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), window,
                                            QStringLiteral("137"), QStringLiteral("211")});
        ASSERT_TRUE(waitUntilSettled(window));
        // Reads back where the window really ended up, which may differ from the requested 137,
        // 211.
        moved = windowGeometry(window);
        ASSERT_TRUE(closeGracefully(player));
    }
    const QByteArray kept = settingsOf(env);
    EXPECT_TRUE(kept.contains("[Nebrik]")) << kept.constData();
    // The leading newline ties the match to a whole key at the start of a line.
    EXPECT_TRUE(kept.contains("\nEffects=1000000")) << kept.constData();

    PlayerProcess again(env);
    again.setEnvironmentVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    // With no argument, the entry, subsong and volume checked below can only come from what the
    // first run stored.
    ASSERT_TRUE(again.start({}));
    const QString window = again.waitForWindow();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(waitUntilSettled(window));
    EXPECT_EQ(windowGeometry(window).topLeft(), moved.topLeft());
    EXPECT_TRUE(waitForReply(bus, {QStringLiteral("volume")}, QStringLiteral("0.800000")));
    EXPECT_TRUE(waitForReply(bus, {QStringLiteral("metadata"), QStringLiteral("xesam:trackNumber")},
                             QStringLiteral("3")));
    EXPECT_EQ(playerctl(bus, {QStringLiteral("metadata"), QStringLiteral("xesam:url")}),
              QStringLiteral("file://") + mono3);
    EXPECT_EQ(playerctl(bus, {QStringLiteral("status")}), QStringLiteral("Stopped"));
    ASSERT_TRUE(closeGracefully(again));
    // Checked again after the second exit, when the settings have had their chance to be rewritten
    // from the restored state.
    EXPECT_TRUE(settingsOf(env).contains("\nEffects=1000000")) << "the reverb came back on";
}

}  // namespace
}  // namespace nebrik::test
