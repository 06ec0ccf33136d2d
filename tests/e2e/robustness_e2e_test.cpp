// The real player when things go wrong around it: a hand-off from another folder, a second start
// or a SIGTERM while the first start still shows a start-up box, and a playlist handed over that
// cannot be read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "e2e/PlayerProcess.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistModel.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

bool haveDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

QByteArray tune(const char* name) { return QByteArray::fromStdString(tunePath(name).string()); }

QString defaultPlaylist(const PlayerEnvironment& env) {
    return env.path(QStringLiteral("data/nebrik/Nebrik.pla"));
}

QList<QByteArray> entriesOf(const QString& playlist) {
    PlaylistModel model;
    EXPECT_TRUE(LoadPlaylist(QFile::encodeName(playlist), model)) << playlist.toStdString();
    QList<QByteArray> names;
    for (int row = 0; row < model.Count(); ++row) names.append(model.FileNameAt(row));
    return names;
}

void writeDefaultPlaylist(const PlayerEnvironment& env, const QList<QByteArray>& tunes) {
    ASSERT_TRUE(QDir().mkpath(env.path(QStringLiteral("data/nebrik"))));
    QFile file(defaultPlaylist(env));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QByteArray& name : tunes) file.write(name + "|\r\n");
}

// The file types cannot be registered (their folder is a file): the player shows a box while it
// starts, before its main window.
void blockFileTypes(const PlayerEnvironment& env) {
    ASSERT_TRUE(QDir().mkpath(env.path(QStringLiteral("data"))));
    QFile blocker(env.path(QStringLiteral("data/applications")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
}

// A second start: without a display, so any window of its own would fail; from `folder`.
void startSecond(QProcess& second, const PlayerEnvironment& env, const QStringList& args,
                 const QString& folder = {}) {
    QProcessEnvironment noDisplay = env.environment();
    noDisplay.remove(QStringLiteral("DISPLAY"));
    second.setProcessEnvironment(noDisplay);
    if (!folder.isEmpty()) second.setWorkingDirectory(folder);
    second.start(QString::fromStdString(binPath("nebrik").string()), args);
}

int finishedCode(QProcess& process) {
    if (!process.waitForFinished(30000)) return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

void pressReturnIn(const QString& window) {
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
}

class RobustnessE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    }
};

TEST_F(RobustnessE2E, AFileHandedOverFromAnotherFolderReachesTheRunningPlayer) {
    PlayerEnvironment env;
    PlayerProcess first(env);
    ASSERT_TRUE(first.start({QString::fromStdString(tunePath("mono3.sap").string())}));
    ASSERT_FALSE(first.waitForWindow().isEmpty());

    QProcess second;
    startSecond(second, env, {QStringLiteral("stereo.sap")},
                QString::fromStdString(tunePath("stereo.sap").parent_path().string()));
    EXPECT_EQ(finishedCode(second), 0);
    first.process().terminate();
    ASSERT_EQ(finishedCode(first.process()), 0);
    EXPECT_EQ(entriesOf(defaultPlaylist(env)), QList<QByteArray>{tune("stereo.sap")});
}

TEST_F(RobustnessE2E, ASecondStartDuringTheFirstStartUpBoxIsNotLost) {
    PlayerEnvironment env;
    blockFileTypes(env);
    PlayerProcess first(env);
    ASSERT_TRUE(first.start({}));
    const QString box = first.waitForWindow();  // the start-up box: the main window comes after
    ASSERT_FALSE(box.isEmpty());

    QProcess second;
    startSecond(second, env, {QString::fromUtf8(tune("stereo.sap"))});
    QThread::msleep(3000);  // longer than the second start would try to connect
    pressReturnIn(box);
    EXPECT_EQ(finishedCode(second), 0);
    first.process().terminate();
    ASSERT_EQ(finishedCode(first.process()), 0);
    EXPECT_EQ(entriesOf(defaultPlaylist(env)), QList<QByteArray>{tune("stereo.sap")});
}

TEST_F(RobustnessE2E, SigtermDuringTheStartUpBoxEndsThroughTheShutdown) {
    PlayerEnvironment env;
    blockFileTypes(env);
    writeDefaultPlaylist(env, {tune("mono3.sap"), tune("stereo.sap")});
    const QDateTime written = QFileInfo(defaultPlaylist(env)).lastModified();
    PlayerProcess first(env);
    ASSERT_TRUE(first.start({QString::fromUtf8(tune("nodate.sap"))}));
    ASSERT_FALSE(first.waitForWindow().isEmpty());
    QThread::msleep(1100);  // so the rewrite shows in the modification time
    first.process().terminate();
    EXPECT_EQ(finishedCode(first.process()), 0) << "ended by the signal instead of the shutdown";
    EXPECT_EQ(entriesOf(defaultPlaylist(env)),
              (QList<QByteArray>{tune("mono3.sap"), tune("stereo.sap")}));
    EXPECT_GT(QFileInfo(defaultPlaylist(env)).lastModified(), written) << "the shutdown wrote it";
}

TEST_F(RobustnessE2E, AnUnreadablePlaylistHandedOverKeepsTheListAndTheDefaultPlaylist) {
    PlayerEnvironment env;
    writeDefaultPlaylist(env, {tune("mono3.sap"), tune("stereo.sap")});
    PlayerProcess first(env);
    first.captureErrors();
    ASSERT_TRUE(first.start({}));
    ASSERT_FALSE(first.waitForWindow().isEmpty());

    // Exists and is a regular file, yet every read fails (the process's own memory at 0).
    const QString broken = env.path(QStringLiteral("broken.pla"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), broken));
    QProcess second;
    startSecond(second, env, {broken});
    EXPECT_EQ(finishedCode(second), 0);
    first.process().terminate();
    ASSERT_EQ(finishedCode(first.process()), 0);
    EXPECT_EQ(entriesOf(defaultPlaylist(env)),
              (QList<QByteArray>{tune("mono3.sap"), tune("stereo.sap")}));
    EXPECT_TRUE(first.process().readAllStandardError().contains(
        QByteArray(QByteArray("Cannot read the playlist ") + QFile::encodeName(broken))));
}

}  // namespace
}  // namespace nebrik::test
