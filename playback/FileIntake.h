// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How files reach the running player besides the playlist window: the command line, the load
// button's dialog, files dropped on the main window and the hand-off of a second start.
// GUI thread only.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "playlist/FolderIntake.h"
#include "playlist/LastOpenFolder.h"

class QItemSelectionModel;

namespace nebrik {

class PlaybackController;
class PlaylistModel;

class FileIntake : public QObject {
    Q_OBJECT
public:
    // `selection` is the playlist view's selection (the drop handler plays its topmost row).
    FileIntake(PlaybackController& controller, PlaylistModel& playlist,
               QItemSelectionModel* selection = nullptr);
    void setSelection(QItemSelectionModel* selection) { selection_ = selection; }

    // Start-up: an existing file on the command line replaces the playlist (a "*.pla" is read,
    // anything else is added, loaded and played); otherwise the default playlist is read.
    void openAtStart(const QByteArray& argument, bool hasArgument);
    // The load button: the chosen file is loaded (not started) and appended to the playlist.
    void LoadBFile(const QByteArray& fileName);
    void AddToPlaylist(const QByteArray& fileName, bool clearFirst);
    // A second start handed `path` over: the playlist is replaced by it, or, while files opened
    // from outside join the list, it is added at the end (a playlist's entries are) and plays
    // when nothing else does.
    void handOver(const QByteArray& path);
    void setAddsOpenedFiles(bool on) { addsOpenedFiles_ = on; }
    bool addsOpenedFiles() const { return addsOpenedFiles_; }
    // Files dropped on the main window: "*.sap" added, "*.pla" read, the rest ignored; then the
    // selected playlist entry, if any, is loaded and stands stopped.
    // Dropped folders add every "*.sap" below them, through folderIntake() (off the GUI thread).
    void dropFiles(const QList<QByteArray>& paths);

    // Shared with the playlist window: its drops queue behind this window's, and its "ADD"
    // dialog starts where the load button's ended.
    FolderIntake& folderIntake() { return folders_; }
    LastOpenFolder& openFolder() { return openFolder_; }

Q_SIGNALS:
    // A playlist from outside could not be read; the list and playback stayed as they were.
    void playlistUnreadable(const QString& why);

private:
    // False when `path` is a playlist that cannot be read; nothing changed then.
    bool replacePlaylistWith(const QByteArray& path);
    bool replaceListWithPlaylist(const QByteArray& path);
    int topmostSelectedRow() const;
    void addHandedOver(const QByteArray& path);

    PlaybackController& controller_;
    PlaylistModel& playlist_;
    QItemSelectionModel* selection_;
    FolderIntake folders_;
    LastOpenFolder openFolder_;
    bool addsOpenedFiles_ = false;
};

}  // namespace nebrik
