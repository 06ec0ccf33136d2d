// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Physicaly remove selected file(s)": the files of playlist rows go to the desktop's trash (the
// freedesktop trash, through Qt), never deleted outright, and only the rows whose file went leave
// the list. GUI thread only (the moves block on the disk, but only for the rows chosen).
#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace nebrik {

class PlaylistModel;

struct TrashFailure {
    QByteArray fileName;
    QString reason;
};

struct TrashOutcome {
    int movedRows = 0;                   // rows removed from the list
    std::vector<TrashFailure> failures;  // files that stayed where they were, their rows kept
    bool ok() const { return failures.empty(); }
};

// Moves one file to the trash. Only an existing regular file (or a link, which goes itself) is
// moved: a row naming a folder must never take the folder with it.
[[nodiscard]] bool moveFileToTrash(const QByteArray& fileName, QString* reason);

// Moves the files of the given rows to the trash and removes the rows whose file went; a row
// whose file cannot be moved keeps its place. Two rows of one file both go when it moved.
[[nodiscard]] TrashOutcome TrashEntries(PlaylistModel& model, const std::vector<int>& rows);

}  // namespace nebrik
