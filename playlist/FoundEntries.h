// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entries a find keeps, as a list model of their own over the playlist: row i shows the
// playlist row rows()[i] with all its data, and PlaylistModel::PositionRole gives that row, so
// the list numbers each entry as the whole playlist does. GUI thread only.
#include <QAbstractListModel>
#include <vector>

namespace nebrik {

class PlaylistModel;

class FoundEntries : public QAbstractListModel {
    Q_OBJECT

public:
    // `playlist` must outlive this model.
    explicit FoundEntries(const PlaylistModel& playlist, QObject* parent = nullptr);

    // Shows these playlist rows (ascending, in range) instead of the ones before.
    void setRows(std::vector<int> rows);
    const std::vector<int>& rows() const { return rows_; }
    // The playlist row shown at `row`, -1 when out of range.
    int playlistRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const PlaylistModel& playlist_;
    std::vector<int> rows_;
};

}  // namespace nebrik
