// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist window's commands for a collection: "ADD" with its menu and dialogs, "Crop files" on
// Ctrl+Del, "Remove all Dead files" with its count, the trash after one question, and dropped
// folders coming in through the folder intake with progress shown.
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "playlist/FolderIntake.h"
#include "playlist/LastOpenFolder.h"
#include "playlist/PlaylistFile.h"
#include "playlist_window_support.h"

namespace nebrik::test {
namespace {

// Builds collections from real files in a temporary folder and from made-up paths, runs the
// window's commands on them, and compares the model's names in row order with the expected list.
// Dialogs hold up the call that opens them, so they are answered by a second function given to
// whileModal, or by a timer when another box follows. A folder walk goes on after the drop or the
// dialog has ended, so those tests run the event loop until the intake is idle. Names sent by
// playEntry are kept to show that collecting starts no playback.
std::vector<std::string> text(const PlaylistModel& model) {
    std::vector<std::string> names;
    for (int row = 0; row < model.Count(); ++row)
        names.push_back(model.FileNameAt(row).toStdString());
    return names;
}

class PlaylistCollector : public PlaylistWindowTest {
protected:
    void SetUp() override {
        PlaylistWindowTest::SetUp();
        QObject::connect(window_.get(), &PlaylistWindow::playEntry,
                         [this](const QByteArray& name) { played_.append(name); });
        // The window works on the fixture's own object, so a test can read from openFolder_ where
        // a dialog ended.
        window_->setOpenFolder(&openFolder_);
    }
    // Creates a small file with any parent folders it needs and returns its path in the encoded
    // bytes that the model stores. The file is closed when f goes out of scope, so it is complete
    // once the caller has the name.
    QByteArray file(const QString& name) {
        // Opening a file for writing does not create missing folders, and names such as
        // "tree/b/2.sap" need them.
        QDir().mkpath(QFileInfo(tempPath(name)).path());
        QFile f(tempPath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SAP\r\n");
        return QFile::encodeName(f.fileName());
    }
    QAction* action(const char* name) { return window_->findChild<QAction*>(QLatin1String(name)); }
    // "ADD" opens its menu of "Add files…" and "Add folder…"; the item at `item` is chosen.
    void chooseFromAddMenu(int item) {
        auto* add = window_->findChild<QAbstractButton*>(QStringLiteral("SpeedButton2"));
        ASSERT_NE(add, nullptr);
        add->click();
        settle();
        auto* menu = window_->findChild<QMenu*>(QStringLiteral("AddMenu"));
        ASSERT_NE(menu, nullptr);
        // The menu must still be open after the click returns, so opening it may not wait for a
        // choice.
        ASSERT_TRUE(menu->isVisible());
        QStringList captions;
        for (const QAction* a : menu->actions()) captions.append(a->text());
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Add files\u2026"),
                                         QStringLiteral("Add folder\u2026")}));
        // value() gives null for an index outside the menu, which the next check catches, where
        // at() would stop the program.
        QAction* chosen = menu->actions().value(item);
        ASSERT_NE(chosen, nullptr);
        // The popup is put away first because trigger() opens a dialog and does not return until
        // that is finished.
        menu->close();
        chosen->trigger();
    }
    // Presses the given standard button in a message box. textSeen may be null when the wording
    // does not matter; otherwise the text is taken before the click, while the box is surely still
    // there.
    static void answer(QWidget* modal, QMessageBox::StandardButton button, QString* textSeen) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        if (textSeen) *textSeen = box->text();
        box->button(button)->click();
    }

    // Shared with the window, which starts its dialogs from it and updates it after a choice.
    LastOpenFolder openFolder_;
    QList<QByteArray> played_;
};

TEST_F(PlaylistCollector, AddAppendsTheChosenTunesAndStartsWhereTheLastChoiceEnded) {
    const QByteArray a = file(QStringLiteral("tunes/a.sap"));
    const QByteArray b = file(QStringLiteral("tunes/B.SAP"));
    PlaylistModel listed;
    // The playlist holds one made-up entry, so the result shows whether its content or the .pla
    // file itself was added.
    listed.AddEntries({"/m/listed.sap"});
    const QByteArray pla = QFile::encodeName(tempPath(QStringLiteral("tunes/more.pla")));
    ASSERT_TRUE(SavePlaylist(listed, pla));
    addEntries({"/m/already.sap"});
    // Makes row 0 current and takes it out of the random pool, which the pool count below relies
    // on.
    ASSERT_TRUE(model_.ChooseEntry(true, std::nullopt));
    showWindow();
    whileModal([&] { chooseFromAddMenu(0); },
               [&](QWidget* modal) {
                   auto* dialog = qobject_cast<QFileDialog*>(modal);
                   ASSERT_NE(dialog, nullptr);
                   EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
                   EXPECT_EQ(dialog->nameFilters(),
                             (QStringList{QStringLiteral("SAP music (*.sap)"),
                                          QStringLiteral("All files (*)")}));
                   // The bare names typed next are resolved against this folder, so it has to be
                   // set first.
                   dialog->setDirectory(tempPath(QStringLiteral("tunes")));
                   // Several names in one field are each put in quotes, which is how Qt's dialog
                   // tells them apart.
                   dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                       ->setText(QStringLiteral("\"a.sap\" \"B.SAP\" \"more.pla\""));
                   dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
               });
    EXPECT_EQ(text(model_), (std::vector<std::string>{"/m/already.sap", a.toStdString(),
                                                      b.toStdString(), "/m/listed.sap"}));
    EXPECT_EQ(model_.CurrentItem(), 0) << "the current entry stays";
    EXPECT_TRUE(played_.isEmpty()) << "nothing starts playing";
    // The one entry already listed left the pool when it was chosen, and the three new ones
    // joined: 1 - 1 + 3 = 3.
    EXPECT_EQ(model_.RandomPool().Count(), 3u);

    // The next ADD starts where this one ended; cancelling it changes nothing.
    QString startedIn;
    whileModal([&] { chooseFromAddMenu(0); },
               [&](QWidget* modal) {
                   auto* dialog = qobject_cast<QFileDialog*>(modal);
                   ASSERT_NE(dialog, nullptr);
                   startedIn = dialog->directory().absolutePath();
                   dialog->reject();
               });
    EXPECT_EQ(startedIn, QDir(tempPath(QStringLiteral("tunes"))).absolutePath());
    // One entry from the start and three added make 4, and the cancelled dialog leaves it at that.
    EXPECT_EQ(model_.Count(), 4);
}

TEST_F(PlaylistCollector, CtrlDelCropsToTheSelectionAndNothingSelectedKeepsAll) {
    addEntries({"/m/0.sap", "/m/1.sap", "/m/2.sap", "/m/3.sap"});
    showWindow();
    ASSERT_TRUE(model_.ChooseEntry(false, 2));
    // An empty selection must not be read as "keep nothing", which would empty the list.
    selectRows({});
    pressKey(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(model_.Count(), 4);
    // Selected in reverse, yet the rows that stay keep their order in the list.
    selectRows({2, 0});
    pressKey(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(text(model_), (std::vector<std::string>{"/m/0.sap", "/m/2.sap"}));
    // The current entry was row 2; with row 1 gone above it, the same entry is now row 1.
    EXPECT_EQ(model_.CurrentItem(), 1);
    // Choosing row 2 left 0, 1 and 3 in the pool. Cropping takes out 1 and 3, so only 0 remains.
    EXPECT_EQ(model_.RandomPool().Values(), std::vector<TRandomList::Value>{0});
    EXPECT_TRUE(played_.isEmpty());
}

TEST_F(PlaylistCollector, RemoveAllDeadFilesSaysHowManyWent) {
    const QByteArray alive = file(QStringLiteral("alive.sap"));
    // A folder with a tune's extension exists on disk but is no file, so it has to count as dead.
    QDir().mkpath(tempPath(QStringLiteral("folder.sap")));
    model_.AddEntries({QFile::encodeName(tempPath(QStringLiteral("gone.sap"))), alive,
                       QFile::encodeName(tempPath(QStringLiteral("folder.sap")))});
    showWindow();
    QString said;
    whileModal([&] { action("acRemAllDead")->trigger(); },
               [&](QWidget* modal) { answer(modal, QMessageBox::Ok, &said); });
    // The two are the file that was never created and the folder.
    EXPECT_EQ(said, QStringLiteral("Removed 2 dead files from the list."));
    EXPECT_EQ(text(model_), std::vector<std::string>{alive.toStdString()});
    // With only the living file left, the second run must report none and not a count of 0.
    whileModal([&] { action("acRemAllDead")->trigger(); },
               [&](QWidget* modal) { answer(modal, QMessageBox::Ok, &said); });
    EXPECT_EQ(said, QStringLiteral("No dead files in the list."));
}

TEST_F(PlaylistCollector, TrashAsksOnceThenMovesAndNamesWhatStayed) {
    const QByteArray first = file(QStringLiteral("first.sap"));
    const QByteArray second = file(QStringLiteral("second.sap"));
    // This file is never created, so it cannot be moved and stands for the failing case.
    const QByteArray missing = QFile::encodeName(tempPath(QStringLiteral("missing.sap")));
    model_.AddEntries({first, second, missing, "/m/kept.sap"});
    showWindow();
    QList<QByteArray> announced;
    QObject::connect(window_.get(), &PlaylistWindow::filesAboutToBeTrashed,
                     [&](const QList<QByteArray>& names) { announced = names; });
    selectRows({0, 1, 2});
    QString asked;
    // The first round answers No, to show that neither the list nor the announcement happens
    // before consent.
    whileModal([&] { action("acRemovePhys")->trigger(); },
               [&](QWidget* modal) { answer(modal, QMessageBox::No, &asked); });
    EXPECT_TRUE(asked.contains(QStringLiteral("these 3 files"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QFile::decodeName(first))) << asked.toStdString();
    EXPECT_EQ(model_.Count(), 4) << "No changes nothing";
    EXPECT_TRUE(announced.isEmpty());

    QString failures;
    // The trigger blocks through two boxes in a row. The last function answers Yes to the
    // question, and the timer set up here deals with the failure message that follows.
    whileModal(
        [&] {
            // The question, then the message naming the file that stayed.
            QTimer::singleShot(0, [&] {
                QTimer* poll = new QTimer(window_.get());
                // poll is captured by value because it is a local of the surrounding lambda, which
                // has already returned when the timer first fires.
                QObject::connect(poll, &QTimer::timeout, [&, poll] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    // The question is a QMessageBox as well, so only the object name shows that
                    // the failure message is up.
                    if (box == nullptr || box->objectName() != QStringLiteral("TrashFailures"))
                        return;
                    // Stopped before answering, so that no later tick can press the button again.
                    poll->stop();
                    answer(box, QMessageBox::Ok, &failures);
                });
                poll->start(10);
            });
            action("acRemovePhys")->trigger();
        },
        [&](QWidget* modal) { answer(modal, QMessageBox::Yes, nullptr); });
    // The announcement carries the whole selection, the missing file included, since it comes
    // before any attempt to move.
    EXPECT_EQ(announced, (QList<QByteArray>{first, second, missing}));
    // Only entries whose files were moved leave the list; the missing one stays, as does the one
    // not selected.
    EXPECT_EQ(text(model_), (std::vector<std::string>{missing.toStdString(), "/m/kept.sap"}));
    EXPECT_TRUE(failures.contains(QFile::decodeName(missing))) << failures.toStdString();
    // The trash lies under the test's own data folder, laid out as freedesktop trash, so the
    // user's real one is not touched.
    EXPECT_TRUE(QFile::exists(dataHome() + QStringLiteral("/Trash/files/first.sap")));
    EXPECT_TRUE(QFile::exists(dataHome() + QStringLiteral("/Trash/files/second.sap")));
}

TEST_F(PlaylistCollector, ADroppedFolderComesInThroughTheIntakeInPathOrder) {
    FolderIntake intake(model_);
    window_->setFolderIntake(&intake);
    const QByteArray loose = file(QStringLiteral("loose.sap"));
    file(QStringLiteral("tree/b/2.sap"));
    // "B" and "b" are two folders here, which takes a file system that tells upper and lower case
    // apart.
    file(QStringLiteral("tree/B/1.SAP"));
    file(QStringLiteral("tree/a.sap"));
    file(QStringLiteral("tree/c.txt"));
    showWindow();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(tempPath(QStringLiteral("tree"))),
                  QUrl::fromLocalFile(QFile::decodeName(loose))});
    const QPoint at(137, 200);
    // The drop is sent only after the window has accepted the drag, as in a real drag and drop.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &dropped);
    auto* status = window_->findChild<QLabel*>(QStringLiteral("IntakeStatus"));
    ASSERT_NE(status, nullptr);
    // Checked before any events are run: the drop handler returns while the walk is still under
    // way.
    EXPECT_TRUE(status->isVisible()) << "progress shows while the drop comes in";
    // Limits the wait to 30 seconds, so a walk that never ends fails the checks below and does not
    // hang the run.
    QElapsedTimer guard;
    guard.start();
    while (intake.busy() && guard.elapsed() < 30000) QApplication::processEvents();
    const QByteArray tree = QFile::encodeName(tempPath(QStringLiteral("tree")));
    // Plain byte order would put "B/1.SAP" before "a.sap", since capitals sort first; here a.sap
    // leads. The loose file comes last because it was dropped after the folder, and c.txt is left
    // out.
    EXPECT_EQ(text(model_), (std::vector<std::string>{
                                tree.toStdString() + "/a.sap", tree.toStdString() + "/B/1.SAP",
                                tree.toStdString() + "/b/2.sap", loose.toStdString()}));
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(played_.isEmpty());
}

TEST_F(PlaylistCollector, AddFolderWalksTheChosenFolderAsADroppedOneWithProgressShown) {
    FolderIntake intake(model_);
    window_->setFolderIntake(&intake);
    file(QStringLiteral("tree/b/2.sap"));
    file(QStringLiteral("tree/a.sap"));
    file(QStringLiteral("tree/c.txt"));
    addEntries({"/m/already.sap"});
    showWindow();
    auto* status = window_->findChild<QLabel*>(QStringLiteral("IntakeStatus"));
    ASSERT_NE(status, nullptr);
    bool progressShown = false;
    // Progress is noted while the walk runs, because the label is hidden again by the time the
    // test can look. Qt calls slots in the order they were connected, so these come after any the
    // window made in setFolderIntake.
    QObject::connect(&intake, &FolderIntake::busyChanged, [&](bool busy) {
        progressShown = progressShown || (busy && status->isVisible());
    });
    QObject::connect(&intake, &FolderIntake::progress, [&](int) {
        progressShown = progressShown || status->text().startsWith(QStringLiteral("adding... "));
    });
    whileModal([&] { chooseFromAddMenu(1); },
               [&](QWidget* modal) {
                   auto* dialog = qobject_cast<QFileDialog*>(modal);
                   ASSERT_NE(dialog, nullptr);
                   EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
                   // The dialog is put in the parent folder and "tree" typed as the name, so the
                   // folder chosen differs from the one the dialog stands in.
                   dialog->setDirectory(tempPath(QString()));
                   dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                       ->setText(QStringLiteral("tree"));
                   dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
               });
    QElapsedTimer guard;
    guard.start();
    while (intake.busy() && guard.elapsed() < 30000) QApplication::processEvents();
    const std::string tree = QFile::encodeName(tempPath(QStringLiteral("tree"))).toStdString();
    EXPECT_EQ(text(model_),
              (std::vector<std::string>{"/m/already.sap", tree + "/a.sap", tree + "/b/2.sap"}));
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(played_.isEmpty());
    // The parent is remembered, not "tree" itself.
    EXPECT_EQ(openFolder_.folder(), QDir(tempPath(QString())).absolutePath())
        << "the next dialog starts beside the folder chosen";
}

}  // namespace
}  // namespace nebrik::test
