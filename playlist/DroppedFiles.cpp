// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/DroppedFiles.h"

#include "core/io/FileIo.h"
#include "playlist/FileMasks.h"
#include "playlist/FolderIntake.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistModel.h"

namespace nebrik {
namespace {

QStringList addDroppedFiles(const QList<QByteArray>& names, PlaylistModel& model) {
    QStringList problems;
    for (const QByteArray& name : names) {
        if (!isExistingRegularFile(name.constData())) continue;
        if (isSapName(QByteArrayView(name))) {
            (void)model.AddEntry(name);  // refuses only an empty name, which is no file
        } else if (isPlaylistName(QByteArrayView(name))) {
            const QString error = appendPlaylistFile(name, model);
            if (!error.isEmpty()) problems.append(error);
        }
    }
    return problems;
}

}  // namespace

QString appendPlaylistFile(const QByteArray& fileName, PlaylistModel& model) {
    PlaylistRead read = ReadPlaylist(fileName);
    model.AddEntries(std::move(read.entries));
    return read.error;
}

QStringList takeDrop(const QList<QByteArray>& names, PlaylistModel& model, FolderIntake* folders) {
    if (folders != nullptr && folders->needsQueue(names)) {
        folders->addDropped(names);
        return {};
    }
    return addDroppedFiles(names, model);
}

}  // namespace nebrik
