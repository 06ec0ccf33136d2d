// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/FileIntake.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QtDebug>

#include "core/ProgramPaths.h"
#include "core/io/FileIo.h"
#include "playback/PlaybackController.h"
#include "playlist/DroppedFiles.h"
#include "playlist/FileMasks.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistModel.h"

namespace nebrik {

FileIntake::FileIntake(PlaybackController& controller, PlaylistModel& playlist,
                       QItemSelectionModel* selection)
    : QObject(nullptr),
      controller_(controller),
      playlist_(playlist),
      selection_(selection),
      folders_(playlist) {}

// A playlist on the command line that cannot be read leaves the default playlist in its place,
// so the list written back at exit is still the user's own.
void FileIntake::openAtStart(const QByteArray& argument, bool hasArgument) {
    if (hasArgument && isExistingRegularFile(argument.constData()) && replacePlaylistWith(argument))
        return;
    const QByteArray defaultPlaylist = defaultPlaylistPath();
    if (!isExistingRegularFile(defaultPlaylist.constData())) return;
    const QString error = appendPlaylistFile(defaultPlaylist, playlist_);
    if (!error.isEmpty()) qWarning("nebrik: %s", qUtf8Printable(error));
}

void FileIntake::LoadBFile(const QByteArray& fileName) {
    openFolder_.rememberChoice(QFile::decodeName(fileName));
    controller_.LoadSong(fileName);
    AddToPlaylist(fileName, false);
}

void FileIntake::AddToPlaylist(const QByteArray& fileName, bool clearFirst) {
    if (clearFirst) playlist_.ClearPlaylist();
    (void)playlist_.AddEntry(fileName);  // an empty name, refused, was never a file to load
}

void FileIntake::handOver(const QByteArray& path) {
    if (!isExistingRegularFile(path.constData())) return;
    if (addsOpenedFiles_)
        addHandedOver(path);
    else
        (void)replacePlaylistWith(path);
}

// Several files opened at once arrive one after another: the first plays, the others wait in
// the list behind it.
void FileIntake::addHandedOver(const QByteArray& path) {
    const int firstNew = playlist_.Count();
    if (isPlaylistName(QByteArrayView(path))) {
        PlaylistRead read = ReadPlaylist(path);
        if (!read.ok()) {
            qWarning("nebrik: %s", qUtf8Printable(read.error));
            Q_EMIT playlistUnreadable(read.error);
            return;
        }
        playlist_.AddEntries(std::move(read.entries));
    } else if (!playlist_.AddEntry(path)) {
        return;
    }
    if (controller_.Playing() || playlist_.Count() == firstNew) return;
    const std::optional<QByteArray> chosen = playlist_.ChooseEntry(false, firstNew);
    if (!chosen) return;
    controller_.LoadSong(*chosen);
    controller_.StartBClick();
}

// A playlist replaces the list and leaves playback alone; any other file is played at once.
bool FileIntake::replacePlaylistWith(const QByteArray& path) {
    if (isPlaylistName(QByteArrayView(path))) return replaceListWithPlaylist(path);
    AddToPlaylist(path, true);
    controller_.LoadSong(path);
    controller_.StartBClick();
    return true;
}

// Read first, replace after: a playlist that cannot be read in full must not cost the user the
// list they have (which the exit would then write over the default playlist).
bool FileIntake::replaceListWithPlaylist(const QByteArray& path) {
    PlaylistRead read = ReadPlaylist(path);
    if (!read.ok()) {
        qWarning("nebrik: %s", qUtf8Printable(read.error));
        Q_EMIT playlistUnreadable(read.error);
        return false;
    }
    playlist_.ClearPlaylist();
    playlist_.AddEntries(std::move(read.entries));
    return true;
}

void FileIntake::dropFiles(const QList<QByteArray>& paths) {
    for (const QString& problem : takeDrop(paths, playlist_, &folders_))
        qWarning("nebrik: %s", qUtf8Printable(problem));
    const int selected = topmostSelectedRow();
    const std::optional<QByteArray> chosen =
        playlist_.ChooseEntry(false, selected >= 0 ? std::optional<int>(selected) : std::nullopt);
    if (chosen && !chosen->isEmpty()) controller_.LoadSong(*chosen);
}

int FileIntake::topmostSelectedRow() const {
    if (selection_ == nullptr) return -1;
    return PlaylistModel::topmostRowOf(selection_->selection()).value_or(-1);
}

}  // namespace nebrik
