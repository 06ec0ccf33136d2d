// SPDX-License-Identifier: GPL-3.0-or-later
// Crop, removing dead rows and moving files to the trash: the rows that stay, the pool renumbered
// with them and the current entry following its row.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <set>

#include "PermissionChecks.h"
#include "playlist/FileTrash.h"
#include "playlist/PlaylistModel.h"

namespace nebrik {
namespace {

QByteArray entryName(int i) { return "/m/" + QByteArray::number(i) + ".sap"; }

QList<QByteArray> namesOf(const PlaylistModel& model) {
    QList<QByteArray> names;
    for (int row = 0; row < model.Count(); ++row) names.push_back(model.FileNameAt(row));
    return names;
}

// Lists the expected entries by their original numbers, so a table row can state what is left
// after a crop without spelling out the names.
QList<QByteArray> entries(std::initializer_list<int> numbers) {
    QList<QByteArray> names;
    for (int i : numbers) names.push_back(entryName(i));
    return names;
}

// Unlike RemoveSelectedEntries, a crop translates the pool values to the new rows. In the first
// case choosing 1 and 3 leaves {0, 2, 4} with 3 current. Keeping rows 0, 3 and 4 maps 0 to 0, 3 to
// 1 and 4 to 2, so the pool becomes {0, 2} and the current row 1.
TEST(PlaylistCrop, KeepsTheSelectedRowsWithThePoolAndTheCurrentEntryRenumbered) {
    struct Case {
        const char* what;
        std::vector<int> chosenByHand;  // ChooseEntry in turn: each leaves the pool
        // A new model draws 0 and then 1 from five entries, so two picks leave {2, 3, 4} with row
        // 1 current. Keeping rows 1, 2 and 4 gives pool {1, 2} and current row 0.
        int randomPicks;                // then PickNextEntry this often
        // Treated as a set of rows: order and repeats do not matter, and numbers outside the list
        // are ignored. The kept rows stay in list order.
        std::vector<int> kept;
        QList<QByteArray> names;
        std::vector<TRandomList::Value> pool;
        int current;
    };
    const Case cases[] = {
        {"current kept", {1, 3}, 0, {0, 3, 4}, entries({0, 3, 4}), {0, 2}, 1},
        {"current cropped away", {1, 3}, 0, {1, 2}, entries({1, 2}), {1}, -1},
        {"pool partly drawn at random", {}, 2, {1, 2, 4}, entries({1, 2, 4}), {1, 2}, 0},
        {"unordered, doubled, out of range", {}, 0, {4, 0, 4, 9, -1}, entries({0, 4}), {0, 1}, -1},
        {"everything kept", {2}, 0, {0, 1, 2, 3, 4}, entries({0, 1, 2, 3, 4}), {0, 1, 3, 4}, 2},
        {"nothing kept", {2}, 0, {}, {}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaylistModel model;
        model.AddEntries(entries({0, 1, 2, 3, 4}));
        for (int row : c.chosenByHand) ASSERT_TRUE(model.ChooseEntry(false, row));
        for (int i = 0; i < c.randomPicks; ++i) ASSERT_TRUE(model.PickNextEntry());
        model.CropEntries(c.kept);
        EXPECT_EQ(namesOf(model), c.names);
        EXPECT_EQ(model.RandomPool().Values(), c.pool);
        EXPECT_EQ(model.CurrentItem(), c.current);
    }
}

// Choosing 6 takes it out of the pool before the crop, and it must not come back through the
// renumbering. The kept rows 1, 3, 6 and 7 become 0 to 3, and the pool holds 0, 1 and 3.
TEST(PlaylistCrop, TheCycleGoesOnOverTheKeptRowsOnly) {
    PlaylistModel model;
    model.AddEntries(entries({0, 1, 2, 3, 4, 5, 6, 7}));
    ASSERT_TRUE(model.ChooseEntry(false, 6));
    model.CropEntries({1, 3, 6, 7});
    std::set<QByteArray> played;
    for (int i = 0; i < 3; ++i) played.insert(*model.PickNextEntry());
    // The three kept rows still in the pool, each once; then a new cycle over all four.
    EXPECT_EQ(played, (std::set<QByteArray>{entryName(1), entryName(3), entryName(7)}));
    EXPECT_TRUE(model.RandomPool().IsEmpty());
    ASSERT_TRUE(model.PickNextEntry());
    // The pick above refilled the pool with four positions and took one. A count of three shows
    // that the new cycle includes the entry chosen by hand and none of the cropped ones.
    EXPECT_EQ(model.RandomPool().Count(), 3u);
}

// A stale pool (after RemoveSelectedEntries) keeps what it names now, each row once.
TEST(PlaylistCrop, AStalePoolKeepsOnlyValuesThatNameAKeptRow) {
    PlaylistModel model;
    model.AddEntries(entries({0, 1, 2, 3, 4}));
    model.RemoveSelectedEntries({1, 3});  // pool 0, 3, 4 over three rows
    ASSERT_EQ(model.RandomPool().Values(), (std::vector<TRandomList::Value>{0, 3, 4}));
    // Of the stale values 0, 3 and 4, just 0 names one of the three rows. Row 2 is kept but is not
    // in the pool, so entry 4, now in row 1, waits for the next refill.
    model.CropEntries({0, 2});
    EXPECT_EQ(namesOf(model), entries({0, 4}));
    EXPECT_EQ(model.RandomPool().Values(), std::vector<TRandomList::Value>{0});
}

// Gives each test its own temporary directory, which is deleted together with the fixture. A
// failed assertion in SetUp keeps the test body from running without a directory.
class OnDisk : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Builds the name as raw bytes in the file system encoding, which the playlist stores and the
    // POSIX calls take. Nothing is created, so it also serves for files that are meant to be
    // missing.
    QByteArray path(const char* name) const {
        return QFile::encodeName(dir_.path()) + '/' + QByteArray(name);
    }
    QByteArray file(const char* name) const {
        QFile f(QFile::decodeName(path(name)));
        // EXPECT is needed here because a fatal ASSERT can be used just in functions that return
        // void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SAP\r\n");
        return path(name);
    }
    QTemporaryDir dir_;
};

using PlaylistRemoveDead = OnDisk;

// An entry is alive if its name leads to a regular file, with links followed. The kinds are
// created in table order, so a.sap already exists when e.sap is linked to it.
TEST_F(PlaylistRemoveDead, RemovesRowsWhoseFileIsGoneOrNoRegularFile) {
    enum Kind { Tune, Missing, Folder, Fifo, LinkToTune, DanglingLink };
    struct Case {
        const char* name;
        Kind kind;
        bool alive;
    };
    const Case cases[] = {
        {"a.sap", Tune, true},  {"b.sap", Missing, false},   {"c.sap", Folder, false},
        {"d.sap", Fifo, false}, {"e.sap", LinkToTune, true}, {"f.sap", DanglingLink, false},
        {"g.SAP", Tune, true},
    };
    PlaylistModel model;
    QList<QByteArray> expected;
    for (const Case& c : cases) {
        const QByteArray name = path(c.name);
        switch (c.kind) {
            case Tune:
                file(c.name);
                break;
            case Missing:
                break;
            case Folder:
                ASSERT_EQ(::mkdir(name.constData(), 0755), 0);
                break;
            case Fifo:
                // Opening a FIFO for reading can block until a writer appears, so a check that
                // opened each entry could hang on this row.
                ASSERT_EQ(::mkfifo(name.constData(), 0644), 0);
                break;
            case LinkToTune:
                ASSERT_EQ(::symlink(path("a.sap").constData(), name.constData()), 0);
                break;
            case DanglingLink:
                ASSERT_EQ(::symlink("nowhere.sap", name.constData()), 0);
                break;
        }
        EXPECT_TRUE(model.AddEntry(name));
        if (c.alive) expected.push_back(name);
    }
    ASSERT_TRUE(model.ChooseEntry(false, 4));  // e.sap: stays, moves up to row 1
    EXPECT_EQ(model.RemoveDeadEntries(), 4);
    EXPECT_EQ(namesOf(model), expected);
    EXPECT_EQ(model.CurrentItem(), 1);
    // Choosing row 4 left {0, 1, 2, 3, 5, 6}. The live rows 0, 4 and 6 become 0, 1 and 2, so the
    // pool keeps 0 and turns 6 into 2.
    EXPECT_EQ(model.RandomPool().Values(), (std::vector<TRandomList::Value>{0, 2}));

    // Nothing more to remove: nothing changes.
    EXPECT_EQ(model.RemoveDeadEntries(), 0);
    EXPECT_EQ(namesOf(model), expected);
}

// The dead row must not hand its current mark to a neighbour, so the result is -1 and not row 0.
TEST_F(PlaylistRemoveDead, ACurrentEntryThatIsDeadGoesWithItsRow) {
    PlaylistModel model;
    model.AddEntries({file("a.sap"), path("gone.sap")});
    ASSERT_TRUE(model.ChooseEntry(false, 1));
    EXPECT_EQ(model.RemoveDeadEntries(), 1);
    EXPECT_EQ(model.CurrentItem(), -1);
    EXPECT_EQ(model.RandomPool().Values(), std::vector<TRandomList::Value>{0});
}

// Points XDG_DATA_HOME into the temporary directory, so files go to a trash of the test's own on
// the same file system. The variable belongs to the whole process, so TearDown has to put it back
// for later tests.
class PlaylistTrash : public OnDisk {
protected:
    void SetUp() override {
        OnDisk::SetUp();
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        // qgetenv returns an empty array both for an unset and for an empty variable. This flag
        // tells them apart, and it must be read before the qputenv below.
        hadDataHome_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", path("data"));
    }
    void TearDown() override {
        if (hadDataHome_) {
            qputenv("XDG_DATA_HOME", savedDataHome_);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
    }
    // A trashed file has two parts: the file itself under files and a matching .trashinfo record
    // under info. Both must exist for the move to count.
    bool inTrash(const char* name) const {
        const QByteArray trash = path("data") + "/Trash/";
        return QFile::exists(QFile::decodeName(trash + "files/" + name)) &&
               QFile::exists(QFile::decodeName(trash + "info/" + name + ".trashinfo"));
    }

private:
    QByteArray savedDataHome_;
    bool hadDataHome_ = false;
};

// Selects six of seven rows, mixing files that can be moved with three kinds that cannot.
// Successes must leave the list and failures must stay, each reported with a reason.
TEST_F(PlaylistTrash, MovedFilesLeaveTheListAndTheOthersKeepTheirRowsAndAreNamed) {
    ASSERT_EQ(::mkdir(path("locked").constData(), 0755), 0);
    const QByteArray locked = file("locked/kept.sap");
    // Moving a file out of a directory needs write permission on that directory, so this makes the
    // move fail. The file has to be created first, and the mode is set back at the end so the
    // temporary directory can be deleted.
    ASSERT_EQ(::chmod(path("locked").constData(), 0555), 0);
    ASSERT_EQ(::mkdir(path("folder.sap").constData(), 0755), 0);
    struct Case {
        QByteArray name;
        bool moves;
    };
    // The calls to file() create the files while the table is being built, so path() marks the
    // entries that are not created here.
    const Case cases[] = {
        {file("one.sap"), true},      {locked, false},
        {path("missing.sap"), false}, {file("two.sap"), true},
        {path("folder.sap"), false},
    };
    PlaylistModel model;
    EXPECT_TRUE(model.AddEntry(file("unselected.sap")));
    for (const Case& c : cases) EXPECT_TRUE(model.AddEntry(c.name));
    EXPECT_TRUE(model.AddEntry(cases[0].name));  // the same file again: its row goes with the first
    ASSERT_TRUE(model.ChooseEntry(false, 2));    // the locked one: stays current

    test::OwnPermissionChecks permissions;
    if (!permissions.holding()) GTEST_SKIP() << "cannot make file modes hold for root here";
    const TrashOutcome outcome = TrashEntries(model, {1, 2, 3, 4, 5, 6});

    // Counts rows, not files: one.sap fills rows 1 and 6 and two.sap row 4. The second row of
    // one.sap must not be reported as a failure, although its file is already gone by then.
    EXPECT_EQ(outcome.movedRows, 3);
    EXPECT_EQ(namesOf(model), (QList<QByteArray>{path("unselected.sap"), locked,
                                                 path("missing.sap"), path("folder.sap")}));
    EXPECT_EQ(model.CurrentItem(), 1);
    // Rows 0, 2, 3 and 5 stay and become 0 to 3. Row 2 had left the pool when it was chosen, so
    // its new number 1 is absent.
    EXPECT_EQ(model.RandomPool().Values(), (std::vector<TRandomList::Value>{0, 2, 3}));
    QList<QByteArray> failed;
    for (const TrashFailure& f : outcome.failures) {
        failed.push_back(f.fileName);
        EXPECT_FALSE(f.reason.isEmpty()) << f.fileName.constData();
    }
    // Failures are listed in row order, so a message built from them follows the playlist.
    EXPECT_EQ(failed, (QList<QByteArray>{locked, path("missing.sap"), path("folder.sap")}));
    // Moved to the trash, never deleted; what failed stays where it was.
    EXPECT_TRUE(inTrash("one.sap"));
    EXPECT_TRUE(inTrash("two.sap"));
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path("one.sap"))));
    EXPECT_TRUE(QFile::exists(QFile::decodeName(locked)));
    EXPECT_TRUE(QDir(QFile::decodeName(path("folder.sap"))).exists());
    ::chmod(path("locked").constData(), 0755);
}

// Where no trash can be set up, nothing is moved anywhere else and every row stays.
TEST_F(PlaylistTrash, ATrashThatCannotBeWrittenKeepsFilesAndRows) {
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(path("data"))));
    QFile blocker(QFile::decodeName(path("data/Trash")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the trash folder belongs
    blocker.close();
    const QString workingBefore = QDir::currentPath();
    // A trash path that came out empty would turn into the relative "files/tune.sap". Working
    // inside the temporary directory makes such a stray move land where the last check looks for
    // it.
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    PlaylistModel model;
    EXPECT_TRUE(model.AddEntry(file("tune.sap")));
    const TrashOutcome outcome = TrashEntries(model, {0});
    // Restored before the checks, because the ASSERT below can leave the test early and later
    // tests would then run in a deleted directory.
    QDir::setCurrent(workingBefore);
    EXPECT_EQ(outcome.movedRows, 0);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].fileName, path("tune.sap"));
    EXPECT_EQ(model.Count(), 1);
    EXPECT_TRUE(QFile::exists(QFile::decodeName(path("tune.sap"))));
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path("files/tune.sap"))));
}

}  // namespace
}  // namespace nebrik
