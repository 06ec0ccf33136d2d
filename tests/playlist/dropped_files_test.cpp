// SPDX-License-Identifier: GPL-3.0-or-later
// The drop routine both windows use: what a drop adds at once, in order, what it skips, what it
// reports, and that a drop naming a folder goes to the folder intake instead.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "playlist/DroppedFiles.h"
#include "playlist/FolderIntake.h"
#include "playlist/PlaylistModel.h"

namespace nebrik {
namespace {

// Runs takeDrop on names from a small temporary tree and compares the rows it leaves in a real
// PlaylistModel with the expected ones. Each test gets its own tree from SetUp: two tunes, a text
// file, a playlist, a folder with a tune in it, and a link whose target cannot be read from its
// start. The table test passes a null intake, so everything has to be in the model when the call
// returns. The other test passes a FolderIntake and never runs the event loop, so it sees the
// state right after the hand-over.
class DroppedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        write("a.sap", "SAP\r\n");
        write("B.SAP", "SAP\r\n");
        write("notes.txt", "text");
        // listed.sap is not created. The table still expects it in the model, so names coming from
        // a playlist are added without a file behind them, while the dropped gone.sap is skipped.
        write("list.pla", "listed.sap|\r\n");
        ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("folder"))));
        write("folder/inside.sap", "SAP\r\n");
        // Opening this link works but reading at offset 0 fails, even for root, whom a file of
        // mode 0 would not stop.
        ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"),
                                dir_.filePath(QStringLiteral("broken.pla"))));
    }
    void write(const char* name, const QByteArray& bytes) {
        QFile file(dir_.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray at(const char* name) const {
        return QFile::encodeName(dir_.filePath(QLatin1String(name)));
    }
    static QList<QByteArray> namesOf(const PlaylistModel& model) {
        QList<QByteArray> names;
        for (int row = 0; row < model.Count(); ++row) names.append(model.FileNameAt(row));
        return names;
    }
    QTemporaryDir dir_;
};

TEST_F(DroppedFiles, TakenInAtOnceInTheirOrderWithWhatCouldNotBeRead) {
    const struct {
        const char* what;
        QList<QByteArray> dropped;
        QList<QByteArray> added;
        int problems;
    } cases[] = {
        {"tunes in any case", {at("B.SAP"), at("a.sap")}, {at("B.SAP"), at("a.sap")}, 0},
        {"a playlist between tunes",
         {at("a.sap"), at("list.pla"), at("B.SAP")},
         {at("a.sap"), at("listed.sap"), at("B.SAP")},
         0},
        {"other files, missing ones and, without an intake, folders",
         {at("notes.txt"), at("gone.sap"), at("folder"), at("a.sap")},
         {at("a.sap")},
         0},
        {"a playlist that cannot be read", {at("broken.pla"), at("a.sap")}, {at("a.sap")}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaylistModel model;
        const QStringList problems = takeDrop(c.dropped, model, nullptr);
        EXPECT_EQ(namesOf(model), c.added);
        ASSERT_EQ(problems.size(), c.problems);
        for (const QString& problem : problems)
            EXPECT_TRUE(problem.startsWith(QStringLiteral("Cannot read the playlist ") +
                                           QFile::decodeName(at("broken.pla"))))
                << problem.toStdString();
    }
}

// A drop naming a folder is the intake's: nothing is added at once, and the intake is busy.
TEST_F(DroppedFiles, AFolderGoesToTheIntake) {
    PlaylistModel model;
    // Declared after the model, so it is destroyed first, while the model it was given still
    // exists.
    FolderIntake intake(model);
    EXPECT_TRUE(takeDrop({at("a.sap"), at("folder")}, model, &intake).isEmpty());
    EXPECT_EQ(model.Count(), 0) << "the tune waits its turn behind the folder";
    EXPECT_TRUE(intake.busy());
}

}  // namespace
}  // namespace nebrik
