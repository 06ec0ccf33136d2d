// SPDX-License-Identifier: GPL-3.0-or-later
// Unattended play in the real player goes past a playlist entry that cannot play: the error is
// said, the next pick plays at once; when no entry of the list can play, the player stops once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <optional>

#include "e2e/AudioMatch.h"
#include "e2e/PlayerProcess.h"
#include "e2e/Waiting.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistModel.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

constexpr std::size_t kRate = 44100;
constexpr std::size_t kMatchFrames = 4096;
// The Start key, in the main window's client area.
constexpr int kStartX = 46, kStartY = 97;
constexpr char kTwoSecondsAndJump[] =
    "[OPTIONS]\nSongTime=0:02\nJumpToNextSong=1\nUseSongLength=0\nSilenceDetection=0\n";

class UnattendedE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (xvfb-run)";
    }
    // A file of the test's own: a copy of a fixture tune, or text.
    QByteArray file(const char* name, const QByteArray& bytes) {
        QFile out(env_.path(QString::fromLatin1(name)));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return QFile::encodeName(out.fileName());
    }
    QByteArray copyOf(const char* tune, const char* name) {
        QFile in(QString::fromStdString(tunePath(tune).string()));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return file(name, in.readAll());
    }
    // The default playlist, in this order, and the settings the player starts with.
    void prepare(const QList<QByteArray>& entries, const QByteArray& settings) {
        PlaylistModel model;
        for (const QByteArray& name : entries) EXPECT_TRUE(model.AddEntry(name));
        QDir().mkpath(env_.path(QStringLiteral("data/nebrik")));
        ASSERT_TRUE(SavePlaylist(
            model, QFile::encodeName(env_.path(QStringLiteral("data/nebrik/Nebrik.pla")))));
        QDir().mkpath(env_.path(QStringLiteral("config/nebrik")));
        QFile out(env_.path(QStringLiteral("config/nebrik/nebrik.ini")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(settings);
    }
    void startFirstEntry() {
        player_.captureErrors();
        ASSERT_TRUE(player_.start({}));
        ASSERT_FALSE(player_.waitForWindow().isEmpty());
        player_.click(kStartX, kStartY);
    }
    QString errors() {
        player_.process().waitForReadyRead(100);
        errors_ += QString::fromLocal8Bit(player_.process().readAllStandardError());
        return errors_;
    }
    // Where in the heard sound the tune's subsong begins (searched from `from`), if it plays:
    // its onset out of silence, or a stretch a little later when the output ran dry there.
    static std::optional<std::size_t> startOf(const Pcm& heard, const char* tune, int song,
                                              std::size_t from) {
        return soundStartOf(heard, tune, song, from, kMatchFrames);
    }

    PlayerEnvironment env_;
    PlayerProcess player_{env_};
    QString errors_;
};

// The user's case: a good tune, a text file called b_bad.sap, another good tune; SongTime 0:02
// with the jump option. The first plays, the random order draws b_bad.sap next: its error is
// said and the other good tune follows at once, 2 s and a tick after the first began.
TEST_F(UnattendedE2E, AnEntryThatCannotPlayIsSaidAndTheNextPickPlaysAtOnce) {
    prepare({QByteArray::fromStdString(tunePath("stereo.sap").string()),
             file("b_bad.sap", "this is a text file, not a tune\n"),
             QByteArray::fromStdString(tunePath("demo.sap").string())},
            kTwoSecondsAndJump);
    startFirstEntry();
    ASSERT_TRUE(player_.waitForAudio(0, 9 * kRate));
    const Pcm heard = player_.audio();
    const std::optional<std::size_t> first = startOf(heard, "stereo.sap", 0, 0);
    ASSERT_TRUE(first.has_value()) << "the first entry plays";
    const std::optional<std::size_t> next = startOf(heard, "demo.sap", 0, *first);
    ASSERT_TRUE(next.has_value()) << "play stopped at the entry that cannot play";
    const double playedSeconds = double(*next - *first) / kRate;
    EXPECT_GE(playedSeconds, 2.0);
    EXPECT_LE(playedSeconds, 4.75) << "the entry that cannot play cost time";
    EXPECT_TRUE(waitUntil([&] { return errors().contains(QStringLiteral("b_bad.sap")); }))
        << errors().toStdString();
    EXPECT_TRUE(errors().contains(QStringLiteral("Not a SAP file"))) << errors().toStdString();
}

// A list whose every entry fails by the time it is drawn again (the one good tune is written over
// while it plays): each failure is said once, the player stops once and stays silent, and it is
// still there to be used.
TEST_F(UnattendedE2E, WhenNoEntryCanPlayThePlayerStopsOnce) {
    const QByteArray good = copyOf("stereo.sap", "a_good.sap");
    prepare({good, file("b_bad.sap", "text\n"), file("c_bad.sap", "more text\n")},
            kTwoSecondsAndJump);
    startFirstEntry();
    ASSERT_TRUE(player_.waitForAudio(0, kRate));
    ASSERT_TRUE(startOf(player_.audio(), "stereo.sap", 0, 0).has_value());
    file("a_good.sap", "no longer a tune\n");
    ASSERT_TRUE(waitUntil([&] { return errors().contains(QStringLiteral("can play")); }))
        << errors().toStdString();
    // Let it run on: nothing more is tried, nothing is heard.
    const std::size_t stopped = player_.audio().size() / 2;
    ASSERT_TRUE(player_.waitForAudio(stopped, 4 * kRate));
    const Pcm heard = player_.audio();
    EXPECT_TRUE(isSilent(heard, stopped, heard.size() / 2));
    const QString said = errors();
    EXPECT_EQ(said.count(QStringLiteral("can play")), 1) << said.toStdString();
    for (const char* name : {"a_good.sap", "b_bad.sap", "c_bad.sap"})
        EXPECT_LE(said.count(QLatin1String(name)), 2) << name << ": " << said.toStdString();
    EXPECT_EQ(player_.process().state(), QProcess::Running);
}

}  // namespace
}  // namespace nebrik::test
