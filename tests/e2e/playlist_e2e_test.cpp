// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist survives the program: what a run ends with is written to the default playlist in
// the data folder, and the next start without an argument comes back with it, in the same order.
// Also: the main window's PL key shows the playlist window, and a double click there plays.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QThread>

#include "display/FaceLayout.h"
#include "e2e/AudioMatch.h"
#include "e2e/PlayerProcess.h"
#include "e2e/Waiting.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistModel.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

constexpr std::size_t kRate = 44100;
// The middle of the playlist's second row, in the playlist window (border, caption bar, one row).
constexpr int kRowX = 60, kSecondRowY = 2 + 18 + 14 + 7;

bool haveDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

QByteArray tune(const char* name) { return QByteArray::fromStdString(tunePath(name).string()); }

QList<QByteArray> entriesOf(const QString& playlist) {
    PlaylistModel model;
    model.AddEntries(ReadPlaylist(QFile::encodeName(playlist)).entries);
    QList<QByteArray> names;
    for (int row = 0; row < model.Count(); ++row) names.append(model.FileNameAt(row));
    return names;
}

ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Ends the player the way the desktop does (SIGTERM, handled like its "X") and waits for it.
void terminate(PlayerProcess& player) {
    player.process().terminate();
    ASSERT_TRUE(player.process().waitForFinished(kWaitMs));
    EXPECT_EQ(player.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.process().exitCode(), 0);
}

// Several X windows of the player can be visible: the first whose name holds this text (the
// platform may append the application name); empty when none does.
QString visibleWindowNamed(qint64 pid, const QString& text) {
    for (const QString& id : visibleTopLevelWindows(pid)) {
        if (runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id})
                .contains(text))
            return id;
    }
    return {};
}

QString waitForPlaylistWindow(qint64 pid) {
    QString id;
    waitUntil(
        [&] { return !(id = visibleWindowNamed(pid, QStringLiteral("play list"))).isEmpty(); });
    return id;
}

QString writePlaylist(const PlayerEnvironment& env, const QList<QByteArray>& tunes) {
    const QString name = env.path(QStringLiteral("start.pla"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return {};
    for (const QByteArray& tuneName : tunes) file.write(tuneName + "|\r\n");
    return name;
}

class PlaylistE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    }
};

TEST_F(PlaylistE2E, ThePlaylistComesBackInTheSameOrderAfterARestart) {
    PlayerEnvironment env;
    const QList<QByteArray> tunes{tune("stereo.sap"), tune("mono3.sap"), tune("demo.sap")};
    // A playlist of three tunes, not in name order, given on the command line.
    const QString startList = writePlaylist(env, tunes);
    ASSERT_FALSE(startList.isEmpty());
    const QString defaultList = env.path(QStringLiteral("data/nebrik/Nebrik.pla"));

    {
        PlayerProcess first(env);
        ASSERT_TRUE(first.start({startList}));
        ASSERT_FALSE(first.waitForWindow().isEmpty());
        terminate(first);
    }
    ASSERT_TRUE(QFile::exists(defaultList)) << "no default playlist after the first run";
    EXPECT_EQ(entriesOf(defaultList), tunes);
    const ino_t firstWritten = inodeOf(defaultList);

    // No argument: the default playlist is read at start and written anew at the end.
    {
        PlayerProcess second(env);
        ASSERT_TRUE(second.start({}));
        ASSERT_FALSE(second.waitForWindow().isEmpty());
        terminate(second);
    }
    EXPECT_NE(inodeOf(defaultList), firstWritten) << "the second run did not write the list";
    EXPECT_EQ(entriesOf(defaultList), tunes);
}

// The PL key shows the playlist window; a double click on an entry plays that entry.
TEST_F(PlaylistE2E, ThePlayListKeyShowsTheListAndADoubleClickPlaysAnEntry) {
    const Pcm mono = renderReference("mono3.sap", 1, 5);  // its default subsong
    ASSERT_FALSE(mono.empty());
    PlayerEnvironment env;
    PlayerProcess player(env);
    const QString startList = writePlaylist(env, {tune("stereo.sap"), tune("mono3.sap")});
    ASSERT_TRUE(player.start({startList}));
    ASSERT_FALSE(player.waitForWindow().isEmpty());
    EXPECT_TRUE(visibleWindowNamed(player.pid(), QStringLiteral("play list")).isEmpty());

    player.click(face::middleOf(face::kPlayListKey));
    const QString list = waitForPlaylistWindow(player.pid());
    ASSERT_FALSE(list.isEmpty()) << "the PL key did not show the playlist window";

    // Nothing plays yet: a playlist on the command line only fills the list.
    player.waitForAudio(0, kRate / 2);
    const std::size_t before = player.audio().size() / 2;
    EXPECT_TRUE(isSilent(player.audio(), 0, before));

    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), list, QString::number(kRowX),
             QString::number(kSecondRowY), QStringLiteral("click"), QStringLiteral("--repeat"),
             QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
             QStringLiteral("1")});
    ASSERT_TRUE(player.waitForAudio(before, kRate * 2));
    const Pcm heard = player.audio();
    const auto start = firstSoundFrame(heard, before);
    const auto refStart = firstSoundFrame(mono);
    ASSERT_TRUE(start && refStart) << "the double click played nothing";
    EXPECT_TRUE(followsWithGaps(heard, *start, mono, *refStart, kRate / 2, 2))
        << "not the entry double-clicked";
    terminate(player);
}

}  // namespace
}  // namespace nebrik::test
