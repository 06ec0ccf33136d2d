// SPDX-License-Identifier: GPL-3.0-or-later
// Walking a dropped folder: tunes in case-insensitive path order, links followed only inside the
// tree, no folder twice, unreadable folders named; and the intake that adds them in batches.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "PermissionChecks.h"
#include "playlist/FolderIntake.h"
#include "playlist/FolderScan.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistModel.h"

namespace nebrik {
namespace {

// Names as readable text, so that a failure shows them.
std::vector<std::string> text(const QList<QByteArray>& names) {
    std::vector<std::string> out;
    for (const QByteArray& name : names) out.push_back(name.toStdString());
    return out;
}

class FolderTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(outside_.isValid());
        root_ = QFile::encodeName(dir_.path()) + "/Tunes";
        // Files: tunes in mixed case, things that are not tunes, and a folder named like one.
        for (const char* name : {"b.sap", "A.SAP", "c.Sap", "b-side.sap", "notes.txt", "B/z.sap",
                                 "B/Deep/x.sap", "b/y.sap", "lists/inner.pla", "lists/q.sap",
                                 "folder.sap/inside.sap", "Locked/hidden.sap"})
            write(root_ + '/' + name);
        write(QFile::encodeName(outside_.path()) + "/far.sap");
        // Links: back up the tree (a loop), to a sibling folder (inside), out of the tree, to a
        // tune inside, dangling, and to itself.
        link("..", "B/Deep/up");
        link("../b", "B/again");
        link(QFile::encodeName(outside_.path()), "out");
        link(QFile::encodeName(outside_.path()) + "/far.sap", "far-link.sap");
        link("b.sap", "linked.sap");
        link("gone", "dangling.sap");
        link("self", "self");
    }
    void TearDown() override { ::chmod(at("Locked").constData(), 0755); }

    static void write(const QByteArray& name) {
        QDir().mkpath(QFileInfo(QFile::decodeName(name)).path());
        if (name.endsWith('/')) return;
        QFile file(QFile::decodeName(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.constData();
        file.write(name.endsWith(".pla") ? QByteArray("q.sap|\r\n") : QByteArray("SAP\r\n"));
    }
    void link(const QByteArray& target, const char* where) const {
        ASSERT_EQ(::symlink(target.constData(), at(where).constData()), 0) << where;
    }
    QByteArray at(const char* name) const { return QByteArray(root_ + '/' + name); }
    QList<QByteArray> under(std::initializer_list<const char*> names) const {
        QList<QByteArray> full;
        for (const char* name : names) full.push_back(root_ + '/' + name);
        return full;
    }
    // Everything readable: what the walk yields in order.
    QList<QByteArray> readableTunes() const {
        return under({"A.SAP", "b-side.sap", "b.sap", "B/again/y.sap", "B/Deep/x.sap", "B/z.sap",
                      "c.Sap", "folder.sap/inside.sap", "linked.sap", "lists/q.sap",
                      "Locked/hidden.sap"});
    }

    QTemporaryDir dir_;
    QTemporaryDir outside_;
    QByteArray root_;
};

TEST_F(FolderTree, YieldsTheTunesInPathOrderInsideTheTreeOnly) {
    for (const std::size_t batchSize : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
        SCOPED_TRACE(batchSize);
        QList<QByteArray> found;
        std::vector<qsizetype> batches;
        FolderScan scan(
            [&](QList<QByteArray>&& tunes) {
                batches.push_back(tunes.size());
                found.append(tunes);
            },
            batchSize);
        ASSERT_TRUE(scan.run(root_ + "/"));  // a trailing slash changes nothing
        // "B/" and "b/" fold alike and are told apart by their bytes; "b" is reached first
        // through the link "B/again" and so not entered again under its own name; "B/Deep/up"
        // leads back to the root, visited already; the links out of the tree are not followed.
        EXPECT_EQ(text(found), text(readableTunes()));
        EXPECT_TRUE(scan.problems().empty());
        EXPECT_EQ(scan.tunesFound(), static_cast<std::size_t>(found.size()));
        for (qsizetype size : batches) EXPECT_LE(static_cast<std::size_t>(size), batchSize);
    }
}

TEST_F(FolderTree, AnUnreadableFolderIsNamedAndTheRestStillFound) {
    ASSERT_EQ(::chmod(at("Locked").constData(), 0), 0);
    // Tests run as root here, and root reads any folder: this thread gives that power up.
    test::OwnPermissionChecks permissions;
    if (!permissions.holding()) GTEST_SKIP() << "cannot make file modes hold for root here";
    QList<QByteArray> found;
    FolderScan scan([&](QList<QByteArray>&& tunes) { found.append(tunes); }, 4);
    EXPECT_TRUE(scan.run(root_));
    QList<QByteArray> expected = readableTunes();
    expected.removeAll(root_ + "/Locked/hidden.sap");
    EXPECT_EQ(text(found), text(expected));
    ASSERT_EQ(scan.problems().size(), 1u);
    EXPECT_EQ(scan.problems()[0].path, root_ + "/Locked");
    EXPECT_FALSE(scan.problems()[0].reason.isEmpty());
}

TEST_F(FolderTree, ARootThatIsNoFolderFails) {
    for (const QByteArray& root : {at("b.sap"), at("missing")}) {
        FolderScan scan([](QList<QByteArray>&&) { ADD_FAILURE() << "no tunes expected"; }, 8);
        EXPECT_FALSE(scan.run(root)) << root.constData();
        EXPECT_EQ(scan.problems().size(), 1u);
    }
}

TEST_F(FolderTree, ACancelledScanStopsEarly) {
    std::atomic<bool> cancel{false};
    QList<QByteArray> found;
    FolderScan scan(
        [&](QList<QByteArray>&& tunes) {
            found.append(tunes);
            cancel = true;
        },
        1, &cancel);
    EXPECT_TRUE(scan.run(root_));
    EXPECT_LT(found.size(), readableTunes().size());
    EXPECT_GE(found.size(), 1);
}

// Runs the event loop until the intake has taken in every drop.
void waitUntilIdle(const FolderIntake& intake) {
    QElapsedTimer guard;
    guard.start();
    while (intake.busy() && guard.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QList<QByteArray> namesOf(const PlaylistModel& model) {
    QList<QByteArray> names;
    for (int row = 0; row < model.Count(); ++row) names.push_back(model.FileNameAt(row));
    return names;
}

TEST_F(FolderTree, TheIntakeAddsDropsInOrderThroughTheEventLoop) {
    PlaylistModel model;
    EXPECT_TRUE(model.AddEntry("/m/already.sap"));
    ASSERT_TRUE(model.ChooseEntry(false, 0));
    FolderIntake intake(model);
    std::vector<int> progress;
    QList<QStringList> problems;
    std::vector<bool> busy;
    QObject::connect(&intake, &FolderIntake::progress, [&](int n) { progress.push_back(n); });
    QObject::connect(&intake, &FolderIntake::finished,
                     [&](int, const QStringList& p) { problems.append(p); });
    QObject::connect(&intake, &FolderIntake::busyChanged, [&](bool b) { busy.push_back(b); });

    const QByteArray single = root_ + "/c.Sap";
    const QByteArray playlist = root_ + "/lists/inner.pla";
    ASSERT_TRUE(intake.needsQueue({single, root_ + "/B"}));
    EXPECT_FALSE(intake.needsQueue({single, playlist}));
    // A tune, a folder, a playlist, a text file, a missing name; then a second drop.
    intake.addDropped({single, root_ + "/B", playlist, root_ + "/notes.txt", root_ + "/nope"});
    EXPECT_TRUE(intake.needsQueue({single})) << "a drop waits behind a running one";
    intake.addDropped({root_ + "/b"});
    EXPECT_EQ(model.Count(), 1) << "nothing is added before the event loop runs";
    waitUntilIdle(intake);

    EXPECT_EQ(
        text(namesOf(model)),
        text(QList<QByteArray>{"/m/already.sap", single, root_ + "/B/Deep/x.sap",
                               root_ + "/B/z.sap", root_ + "/lists/q.sap", root_ + "/b/y.sap"}));
    // Dropped alone, "B" is the tree: its link "again" to "b" leads out of it.
    EXPECT_EQ(model.CurrentItem(), 0) << "the current entry stays";
    EXPECT_EQ(model.RandomPool().Count(), 5u);
    EXPECT_EQ(problems, (QList<QStringList>{{}, {}}));
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1);  // the second drop's own count
}

TEST_F(FolderTree, TheIntakeNamesWhatItCouldNotRead) {
    ASSERT_EQ(::chmod(at("Locked").constData(), 0), 0);
    test::OwnPermissionChecks permissions;  // the worker thread inherits this thread's powers
    if (!permissions.holding()) GTEST_SKIP() << "cannot make file modes hold for root here";
    PlaylistModel model;
    FolderIntake intake(model);
    QStringList problems;
    QObject::connect(&intake, &FolderIntake::finished,
                     [&](int, const QStringList& p) { problems = p; });
    intake.addDropped({root_});
    waitUntilIdle(intake);
    EXPECT_EQ(model.Count(), readableTunes().size() - 1);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith(QFile::decodeName(root_ + "/Locked: ")))
        << problems[0].toStdString();
}

}  // namespace
}  // namespace nebrik
