// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped on the playlist window.
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "playlist/PlaylistFile.h"
#include "playlist_window_support.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

QByteArray tune(const char* name) { return QByteArray::fromStdString(tunePath(name).string()); }

QList<QByteArray> namesOf(const PlaylistModel& model) {
    QList<QByteArray> names;
    for (int row = 0; row < model.Count(); ++row) names.append(model.FileNameAt(row));
    return names;
}

class PlaylistDrop : public PlaylistWindowTest {
protected:
    void SetUp() override {
        PlaylistWindowTest::SetUp();
        QObject::connect(window_.get(), &PlaylistWindow::playEntry,
                         [this](const QByteArray& name) { played_.append(name); });
    }
    // Drags the files over the window and drops them at `at`; whether the window took the drag.
    bool drop(const QList<QByteArray>& names, QPoint at = {137, 200}) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QByteArray& name : names)
            urls.append(QUrl::fromLocalFile(QFile::decodeName(name)));
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &dropped);
        settle();
        return dropped.isAccepted();
    }
    QByteArray writeFile(const QString& name, const QByteArray& contents) {
        QFile file(tempPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return QFile::encodeName(file.fileName());
    }

    QList<QByteArray> played_;
};

TEST_F(PlaylistDrop, SapFilesAreAddedPlaylistsAppendedTheRestIgnoredInDropOrder) {
    showWindow();
    addEntries({"/m/already.sap"});
    // A folder named like a tune, a text file, a missing tune, a tune with a capital extension.
    QDir(tempDir_.path()).mkpath(QStringLiteral("folder.sap"));
    const QByteArray folder = QFile::encodeName(tempPath(QStringLiteral("folder.sap")));
    const QByteArray text = writeFile(QStringLiteral("notes.txt"), "not a tune\n");
    const QByteArray missing = QFile::encodeName(tempPath(QStringLiteral("gone.sap")));
    const QByteArray upper = QFile::encodeName(tempPath(QStringLiteral("LOUD.SAP")));
    ASSERT_TRUE(QFile::copy(QFile::decodeName(tune("stereo.sap")), QFile::decodeName(upper)));
    // A playlist of two more tunes, as the program writes them.
    PlaylistModel listed;
    listed.AddEntries({tune("demo.sap"), tune("fastplay.sap")});
    const QByteArray playlist = QFile::encodeName(tempPath(QStringLiteral("two.pla")));
    ASSERT_TRUE(SavePlaylist(listed, playlist));

    ASSERT_TRUE(drop({folder, text, tune("mono3.sap"), missing, playlist, upper}));
    EXPECT_EQ(namesOf(model_), (QList<QByteArray>{"/m/already.sap", tune("mono3.sap"),
                                                  tune("demo.sap"), tune("fastplay.sap"), upper}));
    // Nothing starts playing and nothing becomes the current entry.
    EXPECT_TRUE(played_.isEmpty());
    EXPECT_EQ(model_.CurrentItem(), -1);
    // The new entries joined the random pool.
    EXPECT_EQ(model_.RandomPool().Count(), 5u);
}

TEST_F(PlaylistDrop, TheListLeavesDropsToTheWindow) {
    showWindow();
    // The list takes no drops of its own, so Qt hands a drop over it to the window.
    EXPECT_FALSE(window_->listView()->acceptDrops());
    EXPECT_FALSE(window_->listView()->viewport()->acceptDrops());
    EXPECT_TRUE(window_->acceptDrops());
    const QPoint overList = window_->listView()->geometry().center();
    ASSERT_TRUE(drop({tune("mono3.sap")}, overList));
    EXPECT_EQ(namesOf(model_), QList<QByteArray>{tune("mono3.sap")});
}

TEST_F(PlaylistDrop, ADropWithoutFilesIsRefused) {
    showWindow();
    QMimeData data;
    data.setText(QStringLiteral("/tmp/x.sap"));
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(model_.Count(), 0);
}

}  // namespace
}  // namespace nebrik::test
