// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/FileTrash.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "playlist/PlaylistModel.h"

namespace nebrik {

namespace {

// The trash a desktop reads: "<trash>/files/<name>", where <trash> is ".../Trash" in the data
// folder or ".Trash-<uid>" (".Trash/<uid>") at the top of another file system.
bool isTrashPlace(const QString& pathInTrash) {
    const QFileInfo moved(pathInTrash);
    if (!moved.isAbsolute()) return false;
    const QDir files = moved.dir();
    if (files.dirName() != QStringLiteral("files")) return false;
    QDir trash = files;
    if (!trash.cdUp()) return false;
    const QString name = trash.dirName();
    return name == QStringLiteral("Trash") || name.startsWith(QStringLiteral(".Trash-")) ||
           trash.absolutePath().contains(QStringLiteral("/.Trash/"));
}

// Where the trash could not be set up, Qt still "moves" the file, into a "files" folder of the
// working folder. Such a move is undone, so the file stays where the user knows it.
bool undoStrayMove(const QString& pathInTrash, const QString& original) {
    const QFileInfo moved(pathInTrash);
    const QString info = moved.dir().absoluteFilePath(QStringLiteral("../info/")) +
                         moved.fileName() + QStringLiteral(".trashinfo");
    QFile::remove(info);
    return QFile::rename(pathInTrash, original);
}

// The freedesktop trash in the data folder, made when missing, as desktops do on first use.
void prepareHomeTrash() {
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/Trash");
    QDir().mkpath(trash + QStringLiteral("/files"));
    QDir().mkpath(trash + QStringLiteral("/info"));
}

}  // namespace

bool moveFileToTrash(const QByteArray& fileName, QString* reason) {
    struct stat info {};
    if (::lstat(fileName.constData(), &info) != 0) {
        if (reason) *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        if (reason) *reason = QStringLiteral("not a file");
        return false;
    }
    prepareHomeTrash();
    const QString original = QFile::decodeName(fileName);
    QFile file(original);
    if (!file.moveToTrash()) {
        if (reason) *reason = file.errorString();
        return false;
    }
    if (isTrashPlace(file.fileName())) return true;
    if (reason) {
        *reason = undoStrayMove(file.fileName(), original)
                      ? QStringLiteral("no trash folder can be written")
                      : QStringLiteral("no trash folder can be written; the file is now at ") +
                            file.fileName();
    }
    return false;
}

TrashOutcome TrashEntries(PlaylistModel& model, const std::vector<int>& rows) {
    std::vector<int> sorted = rows;
    std::erase_if(sorted, [&model](int row) { return model.Node(row) == nullptr; });
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    TrashOutcome outcome;
    QSet<QByteArray> moved;
    QSet<QByteArray> failed;
    std::vector<int> goneRows;
    for (int row : sorted) {
        const QByteArray name = model.FileNameAt(row);
        if (moved.contains(name)) {
            goneRows.push_back(row);
            continue;
        }
        if (failed.contains(name)) continue;
        QString reason;
        if (moveFileToTrash(name, &reason)) {
            moved.insert(name);
            goneRows.push_back(row);
        } else {
            failed.insert(name);
            outcome.failures.push_back({name, reason});
        }
    }
    model.RemoveEntries(goneRows);
    outcome.movedRows = static_cast<int>(goneRows.size());
    return outcome;
}

}  // namespace nebrik
