// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/FoundEntries.h"

#include "playlist/PlaylistModel.h"

namespace nebrik {

FoundEntries::FoundEntries(const PlaylistModel& playlist, QObject* parent)
    : QAbstractListModel(parent), playlist_(playlist) {}

// One reset: a view lays out thousands of uniform rows at once faster than it follows
// thousands of single insertions and removals.
void FoundEntries::setRows(std::vector<int> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int FoundEntries::playlistRow(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return -1;
    return rows_[std::size_t(row)];
}

int FoundEntries::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FoundEntries::data(const QModelIndex& index, int role) const {
    const int row = playlistRow(index.isValid() ? index.row() : -1);
    if (row < 0) return {};
    return playlist_.data(playlist_.index(row), role);
}

}  // namespace nebrik
