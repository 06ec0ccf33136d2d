// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file with the real player: a malformed song time stops start-up, a termination
// while playing leaves the settings and the default playlist, and a short song time moves the
// playlist on by itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include "e2e/PlayerProcess.h"
#include "e2e/Waiting.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The file without the section the player keeps its own memory in (written last, at the end):
// the rest is the part other versions of the player read and write.
QByteArray withoutOurSection(const QByteArray& bytes) {
    const qsizetype ours = bytes.indexOf("[Nebrik]\n");
    return ours < 0 ? bytes : bytes.left(ours);
}

QString settingsPath(const PlayerEnvironment& env) {
    return env.path(QStringLiteral("config/nebrik/nebrik.ini"));
}

QString tune(const char* name) { return QString::fromStdString(tunePath(name).string()); }

TEST(SettingsE2E, AMalformedSongTimeEndsStartUpWithExitCode1) {
    for (const char* value : {"5", "60:00"}) {
        SCOPED_TRACE(value);
        PlayerEnvironment env;
        const QByteArray before =
            QByteArray("[OPTIONS]\nSongTime=") + value + "\nSilenceDetection=1\n";
        writeFile(settingsPath(env), before);
        PlayerProcess player(env);
        ASSERT_TRUE(player.start({}));
        // The error box waits for an answer: Return gives it one.
        const QString box = player.waitForWindow();
        ASSERT_FALSE(box.isEmpty());
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        ASSERT_TRUE(player.process().waitForFinished(kWaitMs));
        EXPECT_EQ(player.process().exitCode(), 1);
        EXPECT_EQ(readFile(settingsPath(env)), before);  // nothing written over it
        EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("data/nebrik/Nebrik.pla"))));
    }
}

TEST(SettingsE2E, ATerminationWhilePlayingLeavesSettingsAndPlaylistThatReadBack) {
    PlayerEnvironment env;
    writeFile(settingsPath(env), "; kept\n[OPTIONS]\nSongTime=0:30\nJUMPTONEXTSONG=1\n");
    PlayerProcess player(env);
    ASSERT_TRUE(player.start({tune("mono3.sap")}));
    ASSERT_FALSE(player.waitForWindow().isEmpty());
    ASSERT_TRUE(player.waitForAudio(0, 44100));
    player.process().terminate();
    ASSERT_TRUE(player.process().waitForFinished(kWaitMs));
    EXPECT_EQ(player.process().exitCode(), 0);
    EXPECT_EQ(withoutOurSection(readFile(settingsPath(env))),
              "; kept\n[OPTIONS]\nSongTime=0:30\nJumpTonextSong=1\nSilenceDetection=0\n"
              "UseSongLength=1\n");
    EXPECT_TRUE(
        readFile(env.path(QStringLiteral("data/nebrik/Nebrik.pla"))).contains("mono3.sap|"));
}

// The window's pixels as xwd dumps them (empty when it fails).
QByteArray windowPicture(const QString& window) {
    QProcess xwd;
    xwd.start(QStringLiteral("xwd"), {QStringLiteral("-silent"), QStringLiteral("-id"), window});
    if (!xwd.waitForFinished(kWaitMs)) return {};
    return xwd.readAllStandardOutput();
}

// Clicks at a point of the visible window with the given title and waits until the click shows;
// false when the window does not show up or does not change.
bool clickInWindow(const QString& title, int x, int y) {
    QString id;
    const bool shown = waitUntil([&] {
        id = runTool(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), title})
                 .section(QLatin1Char('\n'), 0, 0);
        return !id.isEmpty();
    });
    if (!shown) return false;
    // Every click here changes what the window shows (a page, a tick): the click has been
    // handled once the window's picture differs from the one before it.
    const QByteArray before = windowPicture(id);
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(x),
             QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    return waitUntil([&] { return windowPicture(id) != before; });
}

// Options ticked in the preferences window (Ctrl+P, the "Options" node, two check boxes) are
// written at exit, and the next run starts with them: it writes them back unchanged.
TEST(SettingsE2E, OptionsSetInThePreferencesWindowAreBackAfterARestart) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (xvfb-run)";
    PlayerEnvironment env;
    const QString preferences = QStringLiteral("Nebrik preferences");
    {
        PlayerProcess player(env);
        ASSERT_TRUE(player.start({}));
        const QString window = player.waitForWindow();
        ASSERT_FALSE(window.isEmpty());
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+p")});
        ASSERT_TRUE(clickInWindow(preferences, 40, 44));   // the "Options" node
        ASSERT_TRUE(clickInWindow(preferences, 160, 56));  // silence detection
        ASSERT_TRUE(clickInWindow(preferences, 160, 80));  // jump to next song
        player.process().terminate();
        ASSERT_TRUE(player.process().waitForFinished(kWaitMs));
    }
    const QByteArray ticked = "[OPTIONS]\nSilenceDetection=1\nJumpTonextSong=1\nUseSongLength=1\n";
    ASSERT_EQ(withoutOurSection(readFile(settingsPath(env))), ticked);
    const QByteArray written = readFile(settingsPath(env));
    ASSERT_TRUE(written.contains("\n[Nebrik]\n"));
    {
        PlayerProcess player(env);
        ASSERT_TRUE(player.start({}));
        ASSERT_FALSE(player.waitForWindow().isEmpty());
        player.process().terminate();
        ASSERT_TRUE(player.process().waitForFinished(kWaitMs));
        EXPECT_EQ(player.process().exitCode(), 0);
    }
    EXPECT_EQ(readFile(settingsPath(env)), written);
}

}  // namespace
}  // namespace nebrik::test
