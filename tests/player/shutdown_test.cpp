// SPDX-License-Identifier: GPL-3.0-or-later
// The shutdown sequence over the real decoder, audio library and playlist model, and the player
// running it.
#include "app/player/Shutdown.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "app/player/Player.h"
#include "core/ProgramPaths.h"
#include "playback/StreamProc.h"
#include "playlist/DroppedFiles.h"
#include "support/TestPaths.h"

namespace nebrik {
namespace {

// Rows are read from top to bottom, so comparing the result checks order and repeated entries as
// well as the names.
QList<QByteArray> namesOf(const PlaylistModel& model) {
    QList<QByteArray> names;
    for (int row = 0; row < model.Count(); ++row) names.append(model.FileNameAt(row));
    return names;
}

QByteArray fixture(const char* name) {
    return QByteArray::fromStdString(test::tunePath(name).string());
}

// XDG_DATA_HOME in a temporary folder, so the default playlist is written there.
class ShutdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tempDir_.isValid());
        // Presence is kept apart from the value because qgetenv gives an empty array both for an
        // unset variable and for an empty one; TearDown needs to tell them apart.
        hadDataHome_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
        ASSERT_TRUE(audio_.init(audio::AudioLibrary::Options{.openDevice = false}));
        ASSERT_TRUE(sap_.LoadSapLibrary());
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a value left behind would reach
        // whatever test runs next.
        if (hadDataHome_)
            qputenv("XDG_DATA_HOME", savedDataHome_);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString dataHome() const { return tempDir_.filePath(QStringLiteral("data")); }
    // The path comes as encoded bytes, while QFile and its static functions take a QString.
    QString defaultPlaylist() const { return QFile::decodeName(defaultPlaylistPath()); }

    QTemporaryDir tempDir_;
    bool hadDataHome_ = false;
    QByteArray savedDataHome_;
    audio::AudioLibrary audio_;
    SapLibrary sap_;
    PlaylistModel playlist_;
};

// A Qt message handler is a plain function pointer and can capture nothing, so the warnings are
// gathered outside the test, which clears the list before use.
QStringList capturedWarnings;
void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) capturedWarnings.append(message);
}

TEST_F(ShutdownTest, EntriesLeftOutOfTheDefaultPlaylistAreNamedOnStandardError) {
    // The middle name holds a '|', the character that ends the path in a playlist line such as
    // "/m/old.sap|", and is the one entry of three that is left out.
    playlist_.AddEntries({"/m/a.sap", "/m/pipe|name.sap", "/m/b.sap"});
    Shutdown shutdown(audio_, sap_, playlist_);
    capturedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&captureWarning);
    const bool ran = shutdown.run();
    // The earlier handler goes back before any check, since a failing ASSERT returns at once and
    // would leave the capturing one installed.
    qInstallMessageHandler(previous);
    // An entry left out is a warning, not a failed write, so the run still succeeds.
    EXPECT_TRUE(ran);
    ASSERT_EQ(capturedWarnings.size(), 1) << capturedWarnings.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(capturedWarnings[0].startsWith(
        QStringLiteral("nebrik: the default playlist: 1 entry was left out")));
    EXPECT_TRUE(capturedWarnings[0].endsWith(QStringLiteral("\n/m/pipe|name.sap")));
    PlaylistModel reread;
    ASSERT_EQ(appendPlaylistFile(defaultPlaylistPath(), reread), QString());
    EXPECT_EQ(namesOf(reread), (QList<QByteArray>{"/m/a.sap", "/m/b.sap"}));
}

// The list is kept in the default playlist for the next run, then let go; the next start reads
// it back in the same order.
TEST_F(ShutdownTest, TheDefaultPlaylistIsWrittenThenTheListLetGo) {
    // Neither sorted nor unique: a sort or a dropped duplicate on the way to the file and back
    // would show.
    playlist_.AddEntries({"/m/z.sap", "/m/a.sap", "/m/z.sap"});
    ASSERT_TRUE(playlist_.ChooseEntry(true, std::nullopt));
    // Checked before the run, which would otherwise overwrite a playlist outside the temporary
    // folder.
    ASSERT_TRUE(defaultPlaylistPath().startsWith(QFile::encodeName(dataHome())));
    ASSERT_FALSE(QFile::exists(defaultPlaylist()));
    Shutdown shutdown(audio_, sap_, playlist_);
    EXPECT_TRUE(shutdown.run());
    // The model is empty while the file read below holds three entries, so the write must come
    // before the clearing.
    EXPECT_EQ(playlist_.Count(), 0);
    EXPECT_EQ(playlist_.CurrentItem(), -1);
    PlaylistModel reread;
    ASSERT_EQ(appendPlaylistFile(defaultPlaylistPath(), reread), QString());
    EXPECT_EQ(namesOf(reread), (QList<QByteArray>{"/m/z.sap", "/m/a.sap", "/m/z.sap"}));
}

TEST_F(ShutdownTest, AnEmptyListLeavesAnEmptyDefaultPlaylist) {
    // Opening a QFile for writing creates the file but not its folder.
    ASSERT_TRUE(QDir().mkpath(dataHome() + QStringLiteral("/nebrik")));
    QFile old(defaultPlaylist());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // With an old entry in place, a run that skipped writing an empty list would leave a size
    // above 0.
    old.write("/m/old.sap|\r\n");
    old.close();
    Shutdown shutdown(audio_, sap_, playlist_);
    EXPECT_TRUE(shutdown.run());
    EXPECT_EQ(QFile(defaultPlaylist()).size(), 0);
}

// Output stopped and freed, settings then playlist written, decoder released; a second run
// repeats nothing.
TEST_F(ShutdownTest, StopsWritesAndReleasesOnceInOrder) {
    ASSERT_NE(sap_.sapLoadMusicFile(fixture("mono3.sap").constData()), nullptr);
    // The stream gets the decoder as its callback data, so output has to be stopped and freed
    // before the decoder is released.
    const audio::StreamHandle stream = audio_.streamCreate(&StreamProc, &sap_);
    ASSERT_TRUE(audio_.streamPlay(stream, false));
    EXPECT_TRUE(playlist_.AddEntry("/m/a.sap"));
    Shutdown shutdown(audio_, sap_, playlist_);
    int settingsWrites = 0;
    // The writer runs in the middle of the sequence, so its checks see the state between two
    // steps: stream stopped, playlist not yet written.
    shutdown.setSettingsWriter([&] {
        ++settingsWrites;
        EXPECT_EQ(audio_.channelIsActive(stream), audio::ChannelState::Stopped);
        EXPECT_FALSE(QFile::exists(defaultPlaylist())) << "settings come before the playlist";
        // An empty text reports success; a text that is not empty ends up in failures(), as the
        // next test shows.
        return QString();
    });
    EXPECT_TRUE(shutdown.run());
    EXPECT_TRUE(shutdown.run());
    EXPECT_EQ(settingsWrites, 1);
    EXPECT_FALSE(audio_.isInitialised());
    EXPECT_FALSE(sap_.isLoaded());
}

// A write that fails is said and the rest still happens.
TEST_F(ShutdownTest, AFailedWriteCostsNothingElse) {
    // The data folder is a file, so the default playlist cannot be written.
    QFile blocker(dataHome());
    // A plain file where a folder is needed blocks the write even for root, whom permission bits
    // would not stop.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(playlist_.AddEntry("/m/a.sap"));
    Shutdown shutdown(audio_, sap_, playlist_);
    shutdown.setSettingsWriter(
        [] { return QStringLiteral("Unable to write to /nowhere/nebrik.ini"); });
    EXPECT_FALSE(shutdown.run());
    // One failure for each write, in the order of the writes: settings first, then playlist.
    ASSERT_EQ(shutdown.failures().size(), 2);
    EXPECT_EQ(shutdown.failures()[0], QStringLiteral("Unable to write to /nowhere/nebrik.ini"));
    EXPECT_TRUE(shutdown.failures()[1].contains(QStringLiteral("default playlist")));
    EXPECT_FALSE(audio_.isInitialised());
    EXPECT_FALSE(sap_.isLoaded());
}

// The player's way out runs the sequence once, its tickers stopped: the default playlist holds
// the list.
TEST_F(ShutdownTest, ShuttingThePlayerDownWritesTheDefaultPlaylist) {
    // Without settings given, the player writes no settings file; this fixture redirects only the
    // data folder, not the configuration folder.
    Player player(Player::Setup{.audio = {.openDevice = false}, .settings = std::nullopt});
    player.playlist().AddEntries({fixture("mono3.sap"), fixture("stereo.sap")});
    player.controller().LoadSong(fixture("mono3.sap"));
    player.controller().StartBClick();
    // Ticking is established first, so that the check after shutDown() shows a change.
    ASSERT_TRUE(player.songClockTicker().isTicking());
    player.shutDown();
    player.shutDown();  // a second way out repeats nothing
    EXPECT_TRUE(player.shutdown().hasRun());
    EXPECT_TRUE(player.shutdown().failures().isEmpty());
    EXPECT_FALSE(player.songClockTicker().isTicking());
    EXPECT_FALSE(player.analyserTicker().isTicking());
    EXPECT_FALSE(player.marqueeTicker().isTicking());
    PlaylistModel reread;
    ASSERT_EQ(appendPlaylistFile(defaultPlaylistPath(), reread), QString());
    EXPECT_EQ(namesOf(reread), (QList<QByteArray>{fixture("mono3.sap"), fixture("stereo.sap")}));
}

}  // namespace
}  // namespace nebrik
