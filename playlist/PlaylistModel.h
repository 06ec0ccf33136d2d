// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playlist: its entries, the current entry and the random play order. The playlist window
// shows it through a QListView; playback and file intake change it through the operations
// below. GUI thread only.
#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <optional>
#include <vector>

#include "playlist/EntryTitle.h"
#include "playlist/PlayListNode.h"
#include "playlist/RandomList.h"

class QItemSelection;

namespace nebrik {

// The caption of an entry: its file-name part, everything after the last '/', '\' or ':'.
QByteArray entryCaptionBytes(const QByteArray& fileName);
QString entryCaption(const QByteArray& fileName);

class PlaylistModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        FileNameRole = Qt::UserRole + 1,  // QByteArray: the entry's file name, raw bytes
        IsCurrentRole,                    // bool: the row is CurrentItem
        PositionRole,                     // int: the row's 0-based position in the playlist
        AuthorRole,                       // QString: the header's author, empty while unknown
        TitleRole,                        // QString: the header's title, empty while unknown
        LengthMsRole,                     // int: the first subsong's length, -1 while unknown
    };

    explicit PlaylistModel(QObject* parent = nullptr);

    // Qt::DisplayRole: the caption; Qt::ToolTipRole: the whole file name, decoded for display.
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Appends an entry and puts its position into the random pool. A name is not checked for
    // existence or kind and may be added twice; an empty name is refused (false), since it could
    // never be played.
    [[nodiscard]] bool AddEntry(const QByteArray& fileName);
    // AddEntry for many names with one row insertion. Returns how many were added.
    int AddEntries(QList<QByteArray> fileNames);
    // Removes every entry, empties the pool; no current entry afterwards.
    void ClearPlaylist();
    // Removes the given rows (any order; duplicates and rows out of range are ignored). The pool
    // loses, for each removed row from the top down, the row's position at the moment of its
    // removal; the values of other rows are not renumbered, so until the next refill the pool may
    // name rows that moved or no row at all (PickNextEntry copes).
    void RemoveSelectedEntries(std::vector<int> selectedRows);
    // The entry to play when the user starts one by hand: the topmost selected row, or row 0 when
    // useFirst is set. It becomes CurrentItem and leaves the pool. Nothing (and no current entry)
    // when there is no such row.
    [[nodiscard]] std::optional<QByteArray> ChooseEntry(bool useFirst,
                                                        std::optional<int> topmostSelectedRow);
    // The next entry drawn at random without repeats; the pool refills when it runs dry. A drawn
    // position that names no row replays the current entry. Nothing when the list is empty or
    // when such a draw finds no current entry: the caller then stays stopped.
    [[nodiscard]] std::optional<QByteArray> PickNextEntry();

    // The commands a collector tidies the list with. Unlike RemoveSelectedEntries they renumber
    // the pool: it keeps exactly the remaining rows it held (each once), under their new
    // positions and in its own order, so the cycle goes on with nothing replayed or skipped. The
    // current entry stays current (at its new position) when it stays; otherwise there is none.
    //
    // "Crop files": keeps only the given rows (any order; duplicates and rows out of range are
    // ignored), renumbered from the top.
    void CropEntries(const std::vector<int>& keptRows);
    // "Remove all Dead files": removes every row whose file is no existing regular file (missing,
    // a folder, a pipe...). Returns how many rows went.
    int RemoveDeadEntries();
    // Removes the given rows (any order; duplicates and rows out of range are ignored).
    void RemoveEntries(const std::vector<int>& rows);

    // Gives every entry of each file its author, title and length (entries of a file that is not
    // named keep theirs). One dataChanged over the rows that changed.
    void SetTitles(const QList<TitledFile>& titles);
    struct KnownLength {
        qint64 ms = 0;    // the sum of the known lengths
        int entries = 0;  // how many entries have one
    };
    KnownLength TotalKnownLength() const;

    // The row last taken for playing, -1 for none. Kept up to date when rows above it go.
    int CurrentItem() const { return currentRow_; }
    int Count() const { return static_cast<int>(nodes_.size()); }
    // The record of a row, nullptr when out of range.
    const TPlayListNode* Node(int row) const;
    QByteArray FileNameAt(int row) const;

    const TRandomList& RandomPool() const { return randomPool_; }

    // Rows of a view's selection, ascending, and the topmost of them.
    static std::vector<int> rowsOf(const QItemSelection& selection);
    static std::optional<int> topmostRowOf(const QItemSelection& selection);

Q_SIGNALS:
    // CurrentItem changed: another entry, none, or the same entry at a new position.
    void currentItemChanged(int row);

private:
    struct RowRange {
        int first;
        int last;
    };
    void setCurrentRow(int row);
    void removeRowRangesGrouped(const std::vector<RowRange>& ranges);
    void removeRowsWithReset(const std::vector<int>& sortedRows);
    void removeRowsRenumbered(const std::vector<bool>& removed);
    void removeSortedRows(const std::vector<int>& sortedRows);

    std::vector<TPlayListNode> nodes_;
    int currentRow_ = -1;
    TRandomList randomPool_;
};

}  // namespace nebrik
