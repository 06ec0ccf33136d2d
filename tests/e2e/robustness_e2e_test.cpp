// SPDX-License-Identifier: GPL-3.0-or-later
// The real player when things go wrong around it: a hand-off from another folder, a second start
// or a SIGTERM while the first start still shows a start-up box, and a playlist handed over that
// cannot be read; a subsong that halts the emulated 6502, and no sound device at all.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "display/FaceLayout.h"
#include "e2e/AudioMatch.h"
#include "e2e/PlayerProcess.h"
#include "e2e/PrivateBus.h"
#include "e2e/Waiting.h"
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
    const PlaylistRead read = ReadPlaylist(QFile::encodeName(playlist));
    EXPECT_TRUE(read) << playlist.toStdString();
    model.AddEntries(read.entries);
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

// A box during start-up, before the main window: no sound output to be had.
void withoutSoundDevice(PlayerProcess& player) {
    player.setEnvironmentVariable(QStringLiteral("SDL_AUDIODRIVER"),
                                  QStringLiteral("no-such-driver"));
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
    if (!process.waitForFinished(kWaitMs)) return -1;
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
    PlayerProcess first(env);
    withoutSoundDevice(first);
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
    writeDefaultPlaylist(env, {tune("mono3.sap"), tune("stereo.sap")});
    const QDateTime written = QFileInfo(defaultPlaylist(env)).lastModified();
    PlayerProcess first(env);
    withoutSoundDevice(first);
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

// Frames written once the player has had `seconds` more to play.
std::size_t playFor(const PlayerProcess& player, double seconds) {
    constexpr double kRate = 44100;
    const std::size_t now = player.audio().size() / 2;
    EXPECT_TRUE(player.waitForAudio(now, std::size_t(seconds * kRate)));
    return player.audio().size() / 2;
}

bool silentSince(const PlayerProcess& player, std::size_t frame) {
    const Pcm heard = player.audio();
    return isSilent(heard, frame, heard.size() / 2);
}

// The fixture's first subsong plays a tone, its second halts the 6502 in INIT and its third in
// its 256th PLAYER call (about 5 s in): neither of those two may go on as a silent "playing".
TEST_F(RobustnessE2E, SubsongsThatHaltTheEmulatorStopAndStartRefusesThem) {
    if (!haveBusTools()) GTEST_SKIP() << "no dbus-daemon or playerctl";
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    const QStringList status{QStringLiteral("status")};
    PlayerEnvironment env;
    PlayerProcess player(env);
    player.setEnvironmentVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(player.start({QString::fromUtf8(tune("halting.sap"))}));
    ASSERT_FALSE(player.waitForWindow().isEmpty());
    ASSERT_TRUE(waitForReply(bus, status, QStringLiteral("Playing")));
    playFor(player, 0.5);
    ASSERT_TRUE(firstSoundFrame(player.audio()).has_value()) << "the first subsong plays";

    player.click(face::middleOf(face::kNextButton));  // the subsong that halts in INIT
    EXPECT_TRUE(waitForReply(bus, status, QStringLiteral("Stopped")));
    const std::size_t halted = playFor(player, 0.3);
    player.click(face::middleOf(face::kStartButton));
    playFor(player, 1.0);
    EXPECT_EQ(playerctl(bus, status), QStringLiteral("Stopped")) << "Start took it";
    EXPECT_TRUE(silentSince(player, halted));

    player.click(face::middleOf(face::kNextButton));  // the subsong that halts while playing
    player.click(face::middleOf(face::kStartButton));
    EXPECT_TRUE(waitForReply(bus, status, QStringLiteral("Playing")));
    playFor(player, 0.5);
    EXPECT_TRUE(firstSoundFrame(player.audio(), halted).has_value()) << "the third subsong plays";
    EXPECT_TRUE(waitForReply(bus, status, QStringLiteral("Stopped")))
        << "still playing after the 6502 halted";
    const std::size_t stopped = playFor(player, 0.3);
    player.click(face::middleOf(face::kStartButton));
    playFor(player, 1.0);
    EXPECT_EQ(playerctl(bus, status), QStringLiteral("Stopped")) << "Start took it";
    EXPECT_TRUE(silentSince(player, stopped));
}

// No usable audio driver: a box says so before the main window, and the player works on: it
// takes a second start's file and writes it to the default playlist at exit.
TEST_F(RobustnessE2E, WithoutASoundDeviceOneBoxSaysSoAndThePlayerWorksOn) {
    PlayerEnvironment env;
    PlayerProcess first(env);
    first.captureErrors();
    first.setEnvironmentVariable(QStringLiteral("SDL_AUDIODRIVER"),
                                 QStringLiteral("no-such-driver"));
    ASSERT_TRUE(first.start({QString::fromUtf8(tune("mono3.sap"))}));
    const QString box = first.waitForWindow();
    ASSERT_FALSE(box.isEmpty());
    pressReturnIn(box);
    ASSERT_TRUE(waitUntil([&] { return !visibleTopLevelWindows(first.pid()).contains(box); }));
    const QString main = first.waitForWindow();
    ASSERT_FALSE(main.isEmpty());
    EXPECT_NE(main, box);
    first.click(face::middleOf(face::kStartButton));

    QProcess second;
    startSecond(second, env, {QString::fromUtf8(tune("stereo.sap"))});
    EXPECT_EQ(finishedCode(second), 0);
    first.process().terminate();
    ASSERT_EQ(finishedCode(first.process()), 0);
    EXPECT_EQ(entriesOf(defaultPlaylist(env)), QList<QByteArray>{tune("stereo.sap")});
    // What the box said, as the standard error repeats it.
    const QByteArray errors = first.process().readAllStandardError();
    EXPECT_TRUE(errors.contains("nebrik: No sound output: ")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("no-such-driver")) << errors.toStdString();
}

}  // namespace
}  // namespace nebrik::test
