#include "playlist/FileTrash.h"

#include <sys/stat.h>

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "playlist/PlaylistModel.h"

namespace nebrik {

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
    QFile file(QFile::decodeName(fileName));
    if (file.moveToTrash()) return true;
    if (reason) *reason = file.errorString();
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
