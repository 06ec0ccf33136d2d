// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist model: play order, the current entry, removals (and the signals views rely on),
// and the data a view shows.
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <set>

#include "playlist/PlaylistModel.h"

namespace nebrik {
namespace {

// The number inside the name identifies an entry after its row has moved. pickSequence cuts it
// back out by character count, so changing the prefix or the suffix here means changing the counts
// there as well.
QByteArray entryName(int i) { return "/m/" + QByteArray::number(i) + ".sap"; }

void fill(PlaylistModel& model, int count) {
    QList<QByteArray> names;
    for (int i = 0; i < count; ++i) names.push_back(entryName(i));
    model.AddEntries(names);
}

// Reads the names row by row through the public interface, so a comparison covers both the order
// and the number of rows.
QList<QByteArray> namesOf(const PlaylistModel& model) {
    QList<QByteArray> names;
    for (int row = 0; row < model.Count(); ++row) names.push_back(model.FileNameAt(row));
    return names;
}

// Which of the original entries each PickNextEntry played (-1 for nothing).
std::vector<int> pickSequence(PlaylistModel& model, int picks) {
    // A return value of -1 cannot be mistaken for an entry, because the numbering starts at 0.
    std::vector<int> played;
    for (int i = 0; i < picks; ++i) {
        const std::optional<QByteArray> name = model.PickNextEntry();
        // Drops the three characters "/m/" in front and the four of ".sap" behind: "/m/12.sap"
        // becomes "12.sap", then "12", then 12.
        played.push_back(name ? name->mid(3).chopped(4).toInt() : -1);
    }
    return played;
}

// Using the first entry takes 0 out of the pool without a draw, so the generator still starts at
// state 0. The first pick then works on {1, 2, 3, 4}: state 1 gives index 0 and plays 1. The next
// pick also gets index 0, now of {2, 3, 4}, and plays 2.
TEST(PlaylistModel, FiveEntriesStartedWithTheFirstPlayInTheKnownOrder) {
    PlaylistModel model;
    fill(model, 5);
    EXPECT_EQ(model.ChooseEntry(true, std::nullopt), entryName(0));
    EXPECT_EQ(model.CurrentItem(), 0);
    EXPECT_EQ(pickSequence(model, 4), (std::vector<int>{1, 2, 4, 3}));
    EXPECT_TRUE(model.RandomPool().IsEmpty());
    EXPECT_EQ(model.CurrentItem(), 3);
    // The pool is empty here, so this pick has to refill it with all five positions first. The
    // generator is not reset by the refill, which is why the second cycle has a different order.
    EXPECT_EQ(pickSequence(model, 5), (std::vector<int>{1, 3, 0, 2, 4}));
    EXPECT_EQ(model.CurrentItem(), 4);
}

TEST(PlaylistModel, NothingToPickFromAnEmptyList) {
    PlaylistModel model;
    EXPECT_EQ(model.PickNextEntry(), std::nullopt);
    EXPECT_EQ(model.ChooseEntry(true, std::nullopt), std::nullopt);
    EXPECT_EQ(model.CurrentItem(), -1);
    // A pick that finds no entries must not advance the generator, or the play order of a list
    // filled later would shift.
    EXPECT_EQ(model.RandomPool().RandomState(), 0u);
}

// Walks through the inputs of ChooseEntry on one model, so each call starts from the state the
// previous one left. A failed choice clears the current entry instead of keeping the old one.
TEST(PlaylistModel, ChooseEntryWithoutACandidateLeavesNoCurrentEntry) {
    PlaylistModel model;
    fill(model, 3);
    ASSERT_EQ(model.ChooseEntry(false, 2), entryName(2));
    // The chosen row leaves the pool just as a random pick would, so it is not played again in the
    // same cycle.
    EXPECT_EQ(model.RandomPool().Values(), (std::vector<TRandomList::Value>{0, 1}));
    EXPECT_EQ(model.ChooseEntry(false, std::nullopt), std::nullopt);
    EXPECT_EQ(model.CurrentItem(), -1);
    EXPECT_EQ(model.ChooseEntry(false, 3), std::nullopt);  // a selection beyond the list
    EXPECT_EQ(model.ChooseEntry(true, 2), entryName(0));   // use-first wins over the selection
    EXPECT_EQ(model.CurrentItem(), 0);
}

// Each removed row takes out of the pool the position it has at that moment, counted after the
// removals above it. Row 1 goes first and takes value 1; the old row 3 has then moved up to 2 and
// takes value 2. The pool {0, 1, 2, 3, 4} therefore ends as {0, 3, 4}, without renumbering the
// values that stay.
TEST(PlaylistModel, RemovingRowsTakesTheirMomentaryPositionsOutOfThePool) {
    PlaylistModel model;
    fill(model, 5);
    model.RemoveSelectedEntries({3, 1});
    EXPECT_EQ(namesOf(model), (QList<QByteArray>{entryName(0), entryName(2), entryName(4)}));
    EXPECT_EQ(model.RandomPool().Values(), (std::vector<TRandomList::Value>{0, 3, 4}));

    // 3 and 4 now name no row and replay the current entry; rows 1 and 2 wait for the refill.
    ASSERT_EQ(model.ChooseEntry(false, 0), entryName(0));
    EXPECT_EQ(pickSequence(model, 2), (std::vector<int>{0, 0}));
    const std::vector<int> nextCycle = pickSequence(model, 3);
    // Compared as a set because the order within the cycle is not the point here. Three picks
    // giving three different entries already prove that none was repeated.
    EXPECT_EQ(std::set<int>(nextCycle.begin(), nextCycle.end()), (std::set<int>{0, 2, 4}));
}

// Row 0 takes value 0 out of the pool. Old row 1 is then at position 0 as well, and that value is
// already gone, so 1 and 2 remain although row 0 is the sole valid position. Each failed pick
// still uses up one stale value, so the third pick finds an empty pool and refills it.
TEST(PlaylistModel, AStalePositionWithNoCurrentEntryPlaysNothing) {
    PlaylistModel model;
    fill(model, 3);
    model.RemoveSelectedEntries({0, 1});  // pool keeps 1 and 2; only one row is left
    ASSERT_EQ(model.RandomPool().Values(), (std::vector<TRandomList::Value>{1, 2}));
    EXPECT_EQ(model.PickNextEntry(), std::nullopt);  // never an empty name to play
    EXPECT_EQ(model.PickNextEntry(), std::nullopt);
    EXPECT_EQ(model.PickNextEntry(), entryName(2));  // the refill starts clean
    EXPECT_EQ(model.CurrentItem(), 0);
}

TEST(PlaylistModel, EmptyNamesAreRefused) {
    PlaylistModel model;
    EXPECT_FALSE(model.AddEntry(QByteArray()));
    // The return value counts the accepted names, not the names passed in. The refused one in the
    // middle must leave no gap in the pool either, so "/b.sap" gets position 1.
    EXPECT_EQ(model.AddEntries({"/a.sap", "", "/b.sap"}), 2);
    EXPECT_EQ(namesOf(model), (QList<QByteArray>{"/a.sap", "/b.sap"}));
    EXPECT_EQ(model.RandomPool().Values(), (std::vector<TRandomList::Value>{0, 1}));
}

// The pool holds row positions, not names, so two rows with the same name are two separate draws.
// Three picks use up exactly one cycle of three rows.
TEST(PlaylistModel, TheSameFileTwiceIsPlayedTwicePerCycle) {
    PlaylistModel model;
    EXPECT_TRUE(model.AddEntry("/a.sap"));
    EXPECT_TRUE(model.AddEntry("/b.sap"));
    EXPECT_TRUE(model.AddEntry("/a.sap"));
    int timesA = 0;
    for (int i = 0; i < 3; ++i) timesA += model.PickNextEntry() == QByteArray("/a.sap") ? 1 : 0;
    EXPECT_EQ(timesA, 2);
}

TEST(PlaylistModel, ClearForgetsEntriesPoolAndCurrentButNotTheGenerator) {
    PlaylistModel model;
    fill(model, 4);
    ASSERT_TRUE(model.PickNextEntry());
    // Taken after a pick because an untouched generator is still at 0, and a reset to 0 by
    // ClearPlaylist would then go unnoticed.
    const auto state = model.RandomPool().RandomState();
    model.ClearPlaylist();
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(model.CurrentItem(), -1);
    EXPECT_TRUE(model.RandomPool().IsEmpty());
    EXPECT_EQ(model.RandomPool().RandomState(), state);
}

// The count lies above 65536, so positions cut down to 16 bits would collide: row 65536 would turn
// into 0. The second cycle checks that the refill covers the full range too.
TEST(PlaylistModel, ListsBeyond65536EntriesPlayEveryEntryOncePerCycle) {
    constexpr int kEntries = 70000;
    PlaylistModel model;
    fill(model, kEntries);
    for (int cycle = 0; cycle < 2; ++cycle) {
        std::vector<char> played(kEntries, 0);
        for (int i = 0; i < kEntries; ++i) {
            ASSERT_TRUE(model.PickNextEntry().has_value());
            // The row is read from CurrentItem after the pick, which avoids parsing 140000 names
            // and also ties the current row to what was drawn.
            const int row = model.CurrentItem();
            // No repeat in exactly kEntries picks means that every row was played, so no separate
            // search for missed rows is needed.
            ASSERT_FALSE(played[row]) << "row " << row << " twice in cycle " << cycle;
            played[row] = 1;
        }
        EXPECT_TRUE(model.RandomPool().IsEmpty());
    }
}

// Applies the model's change signals to a copy of its rows: if the signals tell the truth, the
// copy ends up equal to the model.
class ModelMirror {
public:
    // The copy is taken before any signal arrives, so a mirror must be created after the model is
    // filled and before the change under test. The handlers capture this and are connected without
    // a receiver object, so they last as long as the model; its rows must not change once the
    // mirror is gone.
    explicit ModelMirror(PlaylistModel& model) : model_(model), rows_(namesOf(model)) {
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first, int last) {
                             // Both ends of the range are inclusive, so rows 5 to 5 mean one row.
                             rows_.remove(first, last - first + 1);
                             checkCount();
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) {
                             for (int row = first; row <= last; ++row) {
                                 // Reading from the model inside the handler works because
                                 // rowsInserted is emitted after the rows are in place. Going
                                 // upwards keeps each insertion index valid.
                                 rows_.insert(row, model_.FileNameAt(row));
                             }
                             checkCount();
                         });
        // A reset carries no row range, so the mirror can do nothing but read the whole list
        // again.
        QObject::connect(&model, &QAbstractItemModel::modelReset,
                         [this] { rows_ = namesOf(model_); });
    }
    const QList<QByteArray>& rows() const { return rows_; }

private:
    // Called inside each row signal, not just at the end. A model that dropped several blocks at
    // once and announced them afterwards would fail here, even if the final lists matched.
    void checkCount() const { EXPECT_EQ(rows_.size(), model_.Count()); }
    PlaylistModel& model_;
    QList<QByteArray> rows_;
};

TEST(PlaylistModel, RemovalSignalsDescribeTheChangeAndCurrentFollowsItsRow) {
    struct Case {
        const char* what;
        int entries;
        std::vector<int> removed;
        int currentBefore;
    };
    std::vector<int> everyOther;
    // Removing the 50 even rows leaves no two removed rows adjacent, so they form 50 separate
    // blocks. The current row 51 has 26 removed rows above it (0 to 50) and ends up at row 25.
    for (int row = 0; row < 100; row += 2) everyOther.push_back(row);
    const Case cases[] = {
        {"first row alone", 5, {0}, 3},
        {"blocks above and below the current", 10, {0, 1, 5, 8, 9}, 6},
        {"the current row itself", 5, {1, 2}, 2},
        {"scattered rows (more blocks than one removal each)", 100, everyOther, 51},
        {"every row", 8, {0, 1, 2, 3, 4, 5, 6, 7}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaylistModel model;
        fill(model, c.entries);
        ASSERT_TRUE(model.ChooseEntry(false, c.currentBefore));
        // The name is saved before the removal because the row number stops identifying the entry
        // afterwards.
        const QByteArray currentName = model.FileNameAt(c.currentBefore);
        ModelMirror mirror(model);
        int currentChanges = 0;
        QObject::connect(&model, &PlaylistModel::currentItemChanged, [&] { ++currentChanges; });

        model.RemoveSelectedEntries(c.removed);

        const std::set<int> gone(c.removed.begin(), c.removed.end());
        QList<QByteArray> expected;
        for (int row = 0; row < c.entries; ++row) {
            if (!gone.count(row)) expected.push_back(entryName(row));
        }
        EXPECT_EQ(namesOf(model), expected);
        EXPECT_EQ(mirror.rows(), expected);
        if (gone.count(c.currentBefore)) {
            EXPECT_EQ(model.CurrentItem(), -1);
        } else {
            EXPECT_EQ(model.FileNameAt(model.CurrentItem()), currentName);
        }
        // One call may remove several blocks above the current row, but the move is announced
        // once. In the second case rows 0, 1 and 5 lie above row 6, which goes to 3 with a single
        // signal.
        EXPECT_EQ(currentChanges, model.CurrentItem() == c.currentBefore ? 0 : 1);
    }
}

TEST(PlaylistModel, ViewSelectionDrivesRemovalAndChoice) {
    PlaylistModel model;
    fill(model, 5);
    // The selection model a view over the model would own.
    QItemSelectionModel viewSelection(&model);
    QItemSelectionModel* selection = &viewSelection;
    // Row 3 is selected before row 1, so a topmostRowOf that returned the first row selected would
    // give 3 instead of 1.
    selection->select(model.index(3), QItemSelectionModel::Select);
    selection->select(model.index(1), QItemSelectionModel::Select);

    EXPECT_EQ(PlaylistModel::topmostRowOf(selection->selection()), 1);
    EXPECT_EQ(model.ChooseEntry(false, PlaylistModel::topmostRowOf(selection->selection())),
              entryName(1));
    model.RemoveSelectedEntries(PlaylistModel::rowsOf(selection->selection()));
    EXPECT_EQ(namesOf(model), (QList<QByteArray>{entryName(0), entryName(2), entryName(4)}));
    // The selection model follows the removal signals and drops the rows that went, so the
    // selection is empty without being cleared here.
    EXPECT_FALSE(PlaylistModel::topmostRowOf(selection->selection()).has_value());
    EXPECT_EQ(model.CurrentItem(), -1);
}

// The caption is the part after the last separator, and the names cover slash, backslash, a bare
// drive colon and no separator at all. Decoding invalid UTF-8 for display loses bytes, so the raw
// name has its own role and must come back unchanged.
TEST(PlaylistModel, RowsShowTheCaptionAndKeepTheRawName) {
    PlaylistModel model;
    const QByteArray invalidUtf8 = "/m/Sub dir/\xff\xfe odd.sap";
    model.AddEntries(
        {"/m/Demo/Zo\xc3\xab.sap", invalidUtf8, "D:\\Tunes\\win.sap", "C:x.sap", "plain.sap"});
    auto display = [&](int row) { return model.data(model.index(row)).toString(); };
    EXPECT_EQ(display(0), QString::fromUtf8("Zo\xc3\xab.sap"));
    EXPECT_TRUE(display(1).endsWith(QStringLiteral(" odd.sap")));
    EXPECT_EQ(display(2), QStringLiteral("win.sap"));
    EXPECT_EQ(display(3), QStringLiteral("x.sap"));
    EXPECT_EQ(display(4), QStringLiteral("plain.sap"));
    EXPECT_EQ(model.data(model.index(1), PlaylistModel::FileNameRole).toByteArray(), invalidUtf8);
    EXPECT_EQ(model.data(model.index(0), Qt::ToolTipRole).toString(),
              QString::fromUtf8("/m/Demo/Zo\xc3\xab.sap"));
    // Five names fill rows 0 to 4, so row 5 is the first one past the end.
    EXPECT_FALSE(model.data(model.index(5)).isValid());
}

// A move has to repaint the row that loses the mark as well as the one that gains it. The exact
// set {2, 4} also rules out repainting the whole list.
TEST(PlaylistModel, CurrentRowIsMarkedAndRepaintedWhenItMoves) {
    PlaylistModel model;
    fill(model, 5);
    std::set<int> repainted;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& first, const QModelIndex& last) {
                         for (int row = first.row(); row <= last.row(); ++row)
                             repainted.insert(row);
                     });
    ASSERT_TRUE(model.ChooseEntry(false, 2));
    ASSERT_TRUE(model.ChooseEntry(false, 4));
    auto isCurrent = [&](int row) {
        return model.data(model.index(row), PlaylistModel::IsCurrentRole).toBool();
    };
    EXPECT_FALSE(isCurrent(2));
    EXPECT_TRUE(isCurrent(4));
    EXPECT_EQ(repainted, (std::set<int>{2, 4}));
}

// All 1000 names must arrive as one inserted range, 0 to 999, so a view updates once instead of
// once per name.
TEST(PlaylistModel, BulkAddingInsertsOnce) {
    PlaylistModel model;
    std::vector<std::pair<int, int>> inserted;
    QObject::connect(
        &model, &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) { inserted.emplace_back(first, last); });
    fill(model, 1000);
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{0, 999}}));
    EXPECT_EQ(model.RandomPool().Count(), 1000u);
}

}  // namespace
}  // namespace nebrik
