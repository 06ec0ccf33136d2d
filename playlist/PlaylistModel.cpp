// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/PlaylistModel.h"

#include <QFile>
#include <QHash>
#include <QItemSelection>
#include <algorithm>

namespace nebrik {

namespace {

// Up to this many separate blocks of rows are removed with one removal signal each; beyond it
// one model reset is cheaper for the views than thousands of small removals.
constexpr std::size_t kMaxGroupedRemovals = 16;

}  // namespace

QByteArray entryCaptionBytes(const QByteArray& fileName) {
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const char c = fileName[i];
        if (c == '/' || c == '\\' || c == ':') return fileName.mid(i + 1);
    }
    return fileName;
}

QString entryCaption(const QByteArray& fileName) {
    return QFile::decodeName(entryCaptionBytes(fileName));
}

PlaylistModel::PlaylistModel(QObject* parent) : QAbstractListModel(parent) {}

int PlaylistModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const {
    const TPlayListNode* node = Node(index.row());
    if (!index.isValid() || node == nullptr) return {};
    switch (role) {
        case Qt::DisplayRole:
            return entryCaption(node->FileName);
        case Qt::ToolTipRole:
            return QFile::decodeName(node->FileName);
        case FileNameRole:
            return node->FileName;
        case IsCurrentRole:
            return index.row() == currentRow_;
        case PositionRole:
            return index.row();
        case AuthorRole:
            return node->Info.Author;
        case TitleRole:
            return node->Info.Title;
        case LengthMsRole:
            return node->LengthMs;
        default:
            return {};
    }
}

QHash<int, QByteArray> PlaylistModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(FileNameRole, "fileName");
    names.insert(IsCurrentRole, "isCurrent");
    names.insert(PositionRole, "position");
    names.insert(AuthorRole, "author");
    names.insert(TitleRole, "title");
    names.insert(LengthMsRole, "lengthMs");
    return names;
}

bool PlaylistModel::AddEntry(const QByteArray& fileName) { return AddEntries({fileName}) == 1; }

int PlaylistModel::AddEntries(QList<QByteArray> fileNames) {
    fileNames.removeIf([](const QByteArray& name) { return name.isEmpty(); });
    if (fileNames.isEmpty()) return 0;
    const int first = Count();
    const int added = static_cast<int>(fileNames.size());
    beginInsertRows({}, first, first + added - 1);
    nodes_.reserve(nodes_.size() + fileNames.size());
    for (QByteArray& name : fileNames) {
        nodes_.push_back(TPlayListNode{{}, std::move(name), {}, -1});
        randomPool_.AddValue(static_cast<TRandomList::Value>(nodes_.size() - 1));
    }
    endInsertRows();
    return added;
}

void PlaylistModel::ClearPlaylist() {
    beginResetModel();
    nodes_.clear();
    nodes_.shrink_to_fit();
    randomPool_.Clear();
    endResetModel();
    setCurrentRow(-1);
}

void PlaylistModel::RemoveSelectedEntries(std::vector<int> selectedRows) {
    std::erase_if(selectedRows, [this](int row) { return row < 0 || row >= Count(); });
    std::sort(selectedRows.begin(), selectedRows.end());
    selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
    if (selectedRows.empty()) return;

    // Top down, each row leaves the pool under its position at that moment: the rows removed
    // before it have already moved it up by one each.
    std::vector<TRandomList::Value> poolValues;
    poolValues.reserve(selectedRows.size());
    for (std::size_t i = 0; i < selectedRows.size(); ++i) {
        poolValues.push_back(static_cast<TRandomList::Value>(selectedRows[i] - i));
    }
    randomPool_.RemoveValues(poolValues);

    removeSortedRows(selectedRows);
}

// Removes the rows (ascending, unique, in range) and moves the current entry with them; the
// pool is the caller's business.
void PlaylistModel::removeSortedRows(const std::vector<int>& sortedRows) {
    std::vector<RowRange> ranges;
    for (int row : sortedRows) {
        if (!ranges.empty() && ranges.back().last + 1 == row) {
            ranges.back().last = row;
        } else {
            ranges.push_back({row, row});
        }
    }
    const int currentBefore = currentRow_;
    if (ranges.size() <= kMaxGroupedRemovals) {
        removeRowRangesGrouped(ranges);
    } else {
        removeRowsWithReset(sortedRows);
    }
    if (currentRow_ != currentBefore) Q_EMIT currentItemChanged(currentRow_);
}

// Bottom up, so that the rows of the ranges still to come keep their numbers.
void PlaylistModel::removeRowRangesGrouped(const std::vector<RowRange>& ranges) {
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        beginRemoveRows({}, range->first, range->last);
        nodes_.erase(nodes_.begin() + range->first, nodes_.begin() + range->last + 1);
        if (currentRow_ > range->last) {
            currentRow_ -= range->last - range->first + 1;
        } else if (currentRow_ >= range->first) {
            currentRow_ = -1;
        }
        endRemoveRows();
    }
}

void PlaylistModel::removeRowsWithReset(const std::vector<int>& sortedRows) {
    beginResetModel();
    std::size_t nextRemoved = 0;
    std::size_t kept = 0;
    int newCurrent = -1;
    for (std::size_t row = 0; row < nodes_.size(); ++row) {
        if (nextRemoved < sortedRows.size() && sortedRows[nextRemoved] == static_cast<int>(row)) {
            ++nextRemoved;
            continue;
        }
        if (static_cast<int>(row) == currentRow_) newCurrent = static_cast<int>(kept);
        if (kept != row) nodes_[kept] = std::move(nodes_[row]);
        ++kept;
    }
    nodes_.resize(kept);
    currentRow_ = newCurrent;
    endResetModel();
}

std::optional<QByteArray> PlaylistModel::ChooseEntry(bool useFirst,
                                                     std::optional<int> topmostSelectedRow) {
    const int candidate = useFirst ? 0 : topmostSelectedRow.value_or(-1);
    if (Node(candidate) == nullptr) {
        setCurrentRow(-1);
        return std::nullopt;
    }
    setCurrentRow(candidate);
    // False when the entry was drawn already in this cycle: then it is out of the pool anyway.
    (void)randomPool_.RemoveValue(static_cast<TRandomList::Value>(candidate));
    return nodes_[candidate].FileName;
}

std::optional<QByteArray> PlaylistModel::PickNextEntry() {
    if (nodes_.empty()) return std::nullopt;
    std::int64_t drawn = randomPool_.PickRandom();
    if (drawn < 0) {
        // A new cycle: every entry once more.
        randomPool_.AddRange(0, static_cast<TRandomList::Value>(nodes_.size() - 1));
        drawn = randomPool_.PickRandom();
    }
    // A stale position (its row was removed) replays the current entry.
    const int row = drawn < Count() ? static_cast<int>(drawn) : currentRow_;
    if (Node(row) == nullptr) return std::nullopt;
    setCurrentRow(row);
    return nodes_[row].FileName;
}

void PlaylistModel::SetTitles(const QList<TitledFile>& titles) {
    QHash<QByteArray, const EntryTitle*> byName;
    byName.reserve(titles.size());
    for (const TitledFile& file : titles) byName.insert(file.fileName, &file.title);
    int first = -1, last = -1;
    for (std::size_t row = 0; row < nodes_.size(); ++row) {
        TPlayListNode& node = nodes_[row];
        const EntryTitle* title = byName.value(node.FileName);
        if (title == nullptr) continue;
        if (node.Info.Author == title->author && node.Info.Title == title->title &&
            node.LengthMs == title->lengthMs)
            continue;
        node.Info.Author = title->author;
        node.Info.Title = title->title;
        node.LengthMs = title->lengthMs;
        if (first < 0) first = static_cast<int>(row);
        last = static_cast<int>(row);
    }
    if (first >= 0)
        Q_EMIT dataChanged(index(first), index(last), {AuthorRole, TitleRole, LengthMsRole});
}

PlaylistModel::KnownLength PlaylistModel::TotalKnownLength() const {
    KnownLength total;
    for (const TPlayListNode& node : nodes_) {
        if (node.LengthMs < 0) continue;
        total.ms += node.LengthMs;
        ++total.entries;
    }
    return total;
}

const TPlayListNode* PlaylistModel::Node(int row) const {
    if (row < 0 || row >= Count()) return nullptr;
    return &nodes_[row];
}

QByteArray PlaylistModel::FileNameAt(int row) const {
    const TPlayListNode* node = Node(row);
    return node ? node->FileName : QByteArray();
}

std::vector<int> PlaylistModel::rowsOf(const QItemSelection& selection) {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::optional<int> PlaylistModel::topmostRowOf(const QItemSelection& selection) {
    std::optional<int> top;
    for (const QItemSelectionRange& range : selection) {
        if (range.isValid() && (!top || range.top() < *top)) top = range.top();
    }
    return top;
}

void PlaylistModel::setCurrentRow(int row) {
    if (row == currentRow_) return;
    const int previous = currentRow_;
    currentRow_ = row;
    for (int changed : {previous, row}) {
        if (Node(changed) == nullptr) continue;
        const QModelIndex cell = index(changed);
        Q_EMIT dataChanged(cell, cell, {IsCurrentRole});
    }
    Q_EMIT currentItemChanged(row);
}

}  // namespace nebrik
