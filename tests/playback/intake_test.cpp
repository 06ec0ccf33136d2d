// SPDX-License-Identifier: GPL-3.0-or-later
// File intake over the real playlist model, decoder and audio library (no device).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <functional>

#include "core/ProgramPaths.h"
#include "playback/FileIntake.h"
#include "playback/PlaybackController.h"
#include "playback/PlaylistBridge.h"
#include "playback/SongPresenter.h"
#include "playlist/DroppedFiles.h"
#include "playlist/PlaylistFile.h"
#include "support/TestPaths.h"

namespace nebrik {
namespace {

// Sends files into FileIntake by hand-over, load button, drop and command line, and checks the
// outcome in the playlist model and in the controller's song and playing state. IntakeTest wires
// the real objects together over a temporary folder that also stands in for the user's data
// folder, so the default playlist is whatever a test wrote there. Tunes come from the fixture
// folder and differ in stereo flag or date, which is how a test tells the song that is loaded.
QByteArray fixture(const char* name) {
    return QByteArray::fromStdString(test::tunePath(name).string());
}

class IntakeTest : public ::testing::Test {
protected:
    // The data folder is redirected before anything else is built, and each test gets its own, so
    // a default playlist written by one test is not found by the next.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        // writePlaylist creates no folders, so the one that holds Nebrik.pla has to exist
        // beforehand.
        QDir().mkpath(dir.filePath(QStringLiteral("data/nebrik")));
        // Without a device the tests can start playback on a machine that has no sound output.
        ASSERT_TRUE(audio.init(audio::AudioLibrary::Options{.openDevice = false}));
        ASSERT_TRUE(sap.LoadSapLibrary());
        controller = std::make_unique<PlaybackController>(sap, audio);
        controller->setPlaylist(&bridge);
        intake = std::make_unique<FileIntake>(*controller, model, &selection);
    }
    // Fills a separate model, so the list under test stays untouched, and saves it with
    // SavePlaylist. The checks are EXPECT because ASSERT needs a function that returns void.
    QByteArray writePlaylist(const QString& name, const QList<QByteArray>& entries) {
        PlaylistModel list;
        for (const QByteArray& e : entries) EXPECT_TRUE(list.AddEntry(e));
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        EXPECT_TRUE(SavePlaylist(list, path));
        return path;
    }
    // Lists the file names by row, so comparing the result checks the order and duplicates as well
    // as the content.
    QList<QByteArray> entries() const {
        QList<QByteArray> names;
        for (int row = 0; row < model.Count(); ++row) names.append(model.FileNameAt(row));
        return names;
    }

    // Members are destroyed in reverse order: the intake goes before the controller it refers to,
    // the controller before the bridge, the audio library and the decoder, and the temporary
    // folder last.
    QTemporaryDir dir;
    SapLibrary sap;
    audio::AudioLibrary audio;
    PlaylistModel model;
    QItemSelectionModel selection{&model};
    PlaylistBridge bridge{model};
    std::unique_ptr<PlaybackController> controller;
    std::unique_ptr<FileIntake> intake;
};

TEST_F(IntakeTest, HandOverOfATuneReplacesTheListAndPlaysIt) {
    // LoadBFile only loads; it takes the Start click to have a tune playing when the hand-over
    // comes.
    intake->LoadBFile(fixture("mono3.sap"));
    controller->StartBClick();
    intake->handOver(fixture("stereo.sap"));
    EXPECT_EQ(entries(), QList<QByteArray>{fixture("stereo.sap")});
    EXPECT_TRUE(controller->Playing());
    // The first tune is mono, so the stereo flag shows that the song itself was replaced and not
    // just the list.
    EXPECT_TRUE(controller->song().info.Stereo);
}

TEST_F(IntakeTest, HandOverOfAPlaylistReplacesTheListAndPlaybackGoesOn) {
    const QByteArray pla =
        writePlaylist(QStringLiteral("list.pla"), {fixture("stereo.sap"), fixture("nodate.sap")});
    intake->LoadBFile(fixture("mono3.sap"));
    controller->StartBClick();
    // Kept to tell a tune that plays on from one that was stopped and started again; Playing() is
    // true in both cases.
    const audio::StreamHandle playing = controller->StreamHandle();
    intake->handOver(pla);
    EXPECT_EQ(entries(), (QList<QByteArray>{fixture("stereo.sap"), fixture("nodate.sap")}));
    EXPECT_TRUE(controller->Playing());
    EXPECT_EQ(controller->StreamHandle(), playing);
    EXPECT_FALSE(controller->song().info.Stereo);  // still the mono tune
}

// The file has to be found before the old list is given up, otherwise a wrong path would empty the
// playlist.
TEST_F(IntakeTest, HandOverOfAMissingFileChangesNothing) {
    intake->AddToPlaylist(fixture("mono3.sap"), false);
    intake->handOver(fixture("no-such.sap"));
    EXPECT_EQ(entries(), QList<QByteArray>{fixture("mono3.sap")});
}

// With files opened from outside joining the list: each is added at the end in the order it
// came (a playlist's entries too), the first plays when nothing did, and a tune that plays goes
// on while later ones only join.
TEST_F(IntakeTest, HandedOverFilesJoinTheListWhenThatIsChosen) {
    intake->setAddsOpenedFiles(true);
    // Takes row 0 without playing, so the first handed-over tune lands in row 1 and the current
    // item shows that the new entry was picked, not the top of the list.
    intake->AddToPlaylist(fixture("nodate.sap"), false);
    const QByteArray pla = writePlaylist(QStringLiteral("two.pla"), {fixture("demo.sap")});
    intake->handOver(fixture("stereo.sap"));
    EXPECT_TRUE(controller->Playing());
    EXPECT_EQ(controller->song().file, fixture("stereo.sap"));
    EXPECT_EQ(model.CurrentItem(), 1);
    const audio::StreamHandle playing = controller->StreamHandle();
    intake->handOver(fixture("mono3.sap"));
    intake->handOver(pla);
    // Missing files are skipped in this mode too: the list ends with four entries.
    intake->handOver(fixture("no-such.sap"));
    EXPECT_EQ(entries(), (QList<QByteArray>{fixture("nodate.sap"), fixture("stereo.sap"),
                                            fixture("mono3.sap"), fixture("demo.sap")}));
    EXPECT_EQ(controller->StreamHandle(), playing);
    EXPECT_EQ(controller->song().file, fixture("stereo.sap"));
}

TEST_F(IntakeTest, LoadButtonAppendsAndStandsStopped) {
    intake->AddToPlaylist(fixture("stereo.sap"), false);
    intake->LoadBFile(fixture("mono3.sap"));
    EXPECT_EQ(entries(), (QList<QByteArray>{fixture("stereo.sap"), fixture("mono3.sap")}));
    EXPECT_TRUE(controller->song().loaded);
    EXPECT_FALSE(controller->Playing());
    // Start plays the tune just loaded, not the first entry: the list begins with a stereo tune,
    // yet the song is mono.
    controller->StartBClick();
    EXPECT_TRUE(controller->Playing());
    EXPECT_FALSE(controller->song().info.Stereo);
}

TEST_F(IntakeTest, DropAddsTunesAndPlaylistsAndLoadsTheSelectedEntryStopped) {
    const QByteArray pla = writePlaylist(QStringLiteral("drop.pla"), {fixture("nodate.sap")});
    // The text file is dropped by name and also lies in the dropped folder; it must not appear in
    // the list either way.
    const QByteArray text = QFile::encodeName(dir.filePath(QStringLiteral("notes.txt")));
    QFile(QString::fromUtf8(text)).open(QIODevice::WriteOnly);
    // The upper-case ending checks that tunes are recognised whatever the case, both when dropped
    // and when found in the folder.
    QByteArray upper = QFile::encodeName(dir.filePath(QStringLiteral("LOUD.SAP")));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(fixture("stereo.sap")), QString::fromUtf8(upper)));

    // The expected order follows the drop: mono3, then nodate from the playlist, then LOUD.SAP
    // from the folder, then LOUD.SAP again as a file of its own. Duplicates are kept.
    intake->dropFiles({fixture("mono3.sap"), pla, QFile::encodeName(dir.path()), text, upper});
    // A folder in the drop sends the whole drop through the folder intake, off the GUI thread.
    QElapsedTimer guard;
    guard.start();
    // Events have to be processed here while the folder is read, since no event loop runs in the
    // test. After 30 seconds the loop gives up, so a hang ends in a failed comparison.
    while (intake->folderIntake().busy() && guard.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The folder adds its one tune (its playlist is not read), then the dropped tune follows.
    EXPECT_EQ(entries(),
              (QList<QByteArray>{fixture("mono3.sap"), fixture("nodate.sap"), upper, upper}));
    EXPECT_FALSE(controller->song().loaded);  // nothing selected: nothing loaded
    EXPECT_EQ(model.CurrentItem(), -1);

    // Row 2 is selected before row 1, yet row 1 gets loaded, so the choice does not go to the row
    // selected first.
    selection.select(model.index(2), QItemSelectionModel::Select);
    selection.select(model.index(1), QItemSelectionModel::Select);
    // An empty drop adds nothing but still loads from the selection, which separates that step
    // from the adding.
    intake->dropFiles({});
    EXPECT_EQ(model.CurrentItem(), 1);
    EXPECT_TRUE(controller->song().loaded);
    EXPECT_FALSE(controller->Playing());
    EXPECT_TRUE(controller->song().info.Date.isEmpty());  // nodate.sap
}

TEST_F(IntakeTest, CommandLinePlaylistIgnoresCaseAndSkipsTheDefault) {
    // The default playlist holds another tune than the named one, so reading it by mistake, alone
    // or in addition, changes the list.
    writePlaylist(QStringLiteral("data/nebrik/Nebrik.pla"), {fixture("stereo.sap")});
    const QByteArray pla = writePlaylist(QStringLiteral("TUNE.PLA"), {fixture("mono3.sap")});
    intake->openAtStart(pla, true);
    EXPECT_EQ(entries(), QList<QByteArray>{fixture("mono3.sap")});
    EXPECT_FALSE(controller->song().loaded);
    EXPECT_FALSE(controller->Playing());
}

TEST_F(IntakeTest, CommandLineFileOfAnyOtherKindIsPlayedAsATune) {
    intake->openAtStart(fixture("mono3.sap"), true);
    EXPECT_TRUE(controller->Playing());
    const QByteArray text = QFile::encodeName(dir.filePath(QStringLiteral("readme.txt")));
    QFile file(QString::fromUtf8(text));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not music\n");
    // Closed before the intake opens it, so that the buffered text is on disk.
    file.close();
    intake->openAtStart(text, true);
    // A refused file still replaces the list and stays in it as an entry.
    EXPECT_EQ(entries(), QList<QByteArray>{text});
    EXPECT_FALSE(
        controller->song().loadError.isEmpty());  // handed to the decoder, which refuses it
    EXPECT_FALSE(controller->Playing());
}

TEST_F(IntakeTest, DefaultPlaylistIsReadWhenNoFileIsGiven) {
    intake->openAtStart({}, false);
    EXPECT_EQ(model.Count(), 0);  // none there yet: empty, nothing plays
    EXPECT_FALSE(controller->Playing());

    writePlaylist(QStringLiteral("data/nebrik/Nebrik.pla"), {fixture("stereo.sap")});
    // A file that was named but does not exist counts as none given, so the default playlist is
    // read.
    intake->openAtStart(fixture("not-there.sap"), true);
    EXPECT_EQ(entries(), QList<QByteArray>{fixture("stereo.sap")});
    EXPECT_FALSE(controller->Playing());
}

// A playlist that exists but cannot be read in full, even by root: reading the process's own
// memory at address 0 fails with EIO.
QByteArray unreadablePlaylist(const QTemporaryDir& dir) {
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("broken.pla")));
    // The link gives the failing source a name ending in .pla; under another ending openAtStart
    // would hand it to the decoder as a tune.
    EXPECT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), QFile::decodeName(path)));
    return path;
}

TEST_F(IntakeTest, UnreadablePlaylistKeepsTheListAndSaysWhyInTheTitle) {
    const QByteArray defaultList = defaultPlaylistPath();
    writePlaylist(QStringLiteral("data/nebrik/Nebrik.pla"), {fixture("stereo.sap")});
    const QByteArray broken = unreadablePlaylist(dir);
    // Being local, the presenter goes before the intake does; Qt drops the connection with its
    // receiver.
    SongPresenter presenter(*controller);
    QObject::connect(intake.get(), &FileIntake::playlistUnreadable, &presenter,
                     &SongPresenter::showError);
    const struct {
        const char* how;
        std::function<void()> hand;
    } cases[] = {
        {"hand-over", [&] { intake->handOver(broken); }},
        {"command line", [&] { intake->openAtStart(broken, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Both cases share one model and openAtStart adds to what is there, so the list is emptied
        // and playback stopped before each round.
        model.ClearPlaylist();
        controller->StopBClick();
        intake->openAtStart({}, false);  // the default playlist, as at a start without a file
        intake->LoadBFile(fixture("mono3.sap"));
        controller->StartBClick();
        const QList<QByteArray> before = entries();
        ASSERT_EQ(before, (QList<QByteArray>{fixture("stereo.sap"), fixture("mono3.sap")}));

        c.hand();
        // The two ways differ here: a hand-over leaves the two entries alone, while the start
        // reads the default playlist after the failure and appends its entry, giving stereo,
        // mono3, stereo.
        if (QByteArray(c.how) == "command line") {
            // At start-up the list comes from the default playlist instead.
            EXPECT_EQ(entries(), (before + QList<QByteArray>{fixture("stereo.sap")}));
        } else {
            EXPECT_EQ(entries(), before);
        }
        EXPECT_TRUE(controller->Playing());
        // Input/output error is the system's text for EIO, so the message has to carry the real
        // reason and the path.
        EXPECT_EQ(presenter.MarqueeText().trimmed(),
                  QStringLiteral("*** ERROR: Cannot read the playlist %1: Input/output error ***")
                      .arg(QFile::decodeName(broken)));
        // Read back from disk: the model holds two or three entries by now, so a save of that list
        // over the default playlist would show as another count than 1.
        PlaylistModel onDisk;
        ASSERT_EQ(appendPlaylistFile(defaultList, onDisk), QString());
        EXPECT_EQ(onDisk.Count(), 1) << "the default playlist is untouched";
    }
}

}  // namespace
}  // namespace nebrik
