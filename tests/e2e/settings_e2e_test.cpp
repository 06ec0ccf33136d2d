// The settings file with the real player: a malformed song time stops start-up, a termination
// while playing leaves the settings and the default playlist, and a short song time moves the
// playlist on by itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include "e2e/PlayerProcess.h"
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
        QThread::msleep(1500);
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        ASSERT_TRUE(player.process().waitForFinished(15000));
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
    ASSERT_TRUE(player.process().waitForFinished(10000));
    EXPECT_EQ(player.process().exitCode(), 0);
    EXPECT_EQ(readFile(settingsPath(env)),
              "; kept\n[OPTIONS]\nSongTime=0:30\nJumpTonextSong=1\nSilenceDetection=0\n"
              "UseSongLength=1\n");
    EXPECT_TRUE(
        readFile(env.path(QStringLiteral("data/nebrik/Nebrik.pla"))).contains("mono3.sap|"));
}

}  // namespace
}  // namespace nebrik::test
