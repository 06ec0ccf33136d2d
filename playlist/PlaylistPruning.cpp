// SPDX-License-Identifier: GPL-3.0-or-later
// The list commands that remove many rows at once and keep the random pool in step with the new
// numbering: "Crop files", "Remove all Dead files" and the rows of files moved to the trash.
#include <unordered_set>

#include "core/io/FileIo.h"
#include "playlist/PlaylistModel.h"

namespace nebrik {

void PlaylistModel::CropEntries(const std::vector<int>& keptRows) {
    std::vector<bool> removed(nodes_.size(), true);
    for (int row : keptRows)
        if (row >= 0 && row < Count()) removed[row] = false;
    removeRowsRenumbered(removed);
}

int PlaylistModel::RemoveDeadEntries() {
    std::vector<bool> removed(nodes_.size(), false);
    int dead = 0;
    for (std::size_t row = 0; row < nodes_.size(); ++row) {
        if (isExistingRegularFile(nodes_[row].FileName.constData())) continue;
        removed[row] = true;
        ++dead;
    }
    removeRowsRenumbered(removed);
    return dead;
}

void PlaylistModel::RemoveEntries(const std::vector<int>& rows) {
    std::vector<bool> removed(nodes_.size(), false);
    for (int row : rows)
        if (row >= 0 && row < Count()) removed[row] = true;
    removeRowsRenumbered(removed);
}

// A pool value names the row at that position now (as PickNextEntry reads it); values of
// removed rows and values that name no row go, the rest take their row's new position.
void PlaylistModel::removeRowsRenumbered(const std::vector<bool>& removed) {
    std::vector<int> newPosition(removed.size(), -1);
    std::vector<int> removedRows;
    int kept = 0;
    for (std::size_t row = 0; row < removed.size(); ++row) {
        if (removed[row]) {
            removedRows.push_back(static_cast<int>(row));
        } else {
            newPosition[row] = kept++;
        }
    }
    if (removedRows.empty()) return;

    const std::vector<TRandomList::Value> before = randomPool_.Values();
    std::unordered_set<TRandomList::Value> taken;
    randomPool_.Clear();
    for (TRandomList::Value value : before) {
        if (value >= newPosition.size() || newPosition[value] < 0) continue;
        const auto renumbered = static_cast<TRandomList::Value>(newPosition[value]);
        if (taken.insert(renumbered).second) randomPool_.AddValue(renumbered);
    }
    removeSortedRows(removedRows);
}

}  // namespace nebrik
