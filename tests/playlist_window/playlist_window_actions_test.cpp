// SPDX-License-Identifier: GPL-3.0-or-later
// What the playlist window does on Enter, double clicks, Del and its menus and buttons: playing
// the topmost selected entry, removing, the menus, and "SAV". The collector's commands ("ADD",
// crop, dead files, trash) have their own file.
#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "core/ProgramPaths.h"
#include "playlist/DroppedFiles.h"
#include "playlist/PlaylistFile.h"
#include "playlist_window_support.h"

namespace nebrik::test {
namespace {

// Drives the playlist window with synthetic keys, clicks and button presses, then reads the
// outcome from model_ and from the names the window announced. Most tests fill the model, show the
// window, set a selection and act, in that order, because rows need a visible view before they can
// be hit. played_ gathers what playEntry carries, which separates playing an entry from merely
// selecting it. Menus and buttons are found by object name, and dialogs are answered from inside
// the call that opened them.
class PlaylistActions : public PlaylistWindowTest {
protected:
    // The base SetUp runs first, so that window_ is ready for the connection. The signal is
    // recorded and nothing is really played.
    void SetUp() override {
        PlaylistWindowTest::SetUp();
        QObject::connect(window_.get(), &PlaylistWindow::playEntry,
                         [this](const QByteArray& name) { played_.append(name); });
    }
    // The search covers all descendants and gives null when no button has that name.
    QAbstractButton* button(const char* name) {
        return window_->findChild<QAbstractButton*>(QLatin1String(name));
    }
    QMenu* menu(const char* name) { return window_->findChild<QMenu*>(QLatin1String(name)); }
    // A menu's items as "caption|shortcut|enabled", separators as "-".
    static QStringList itemsOf(const QMenu* m) {
        QStringList items;
        for (const QAction* a : m->actions()) {
            // An item without a shortcut keeps its empty middle field, as in "Remove all||1", so a
            // shortcut that appears or goes missing changes the string.
            items.append(a->isSeparator() ? QStringLiteral("-")
                                          : a->text() + u'|' + a->shortcut().toString() + u'|' +
                                                (a->isEnabled() ? u'1' : u'0'));
        }
        return items;
    }
    // Popups can be stacked: closing one makes the one below it active, so the loop runs until
    // none is left.
    static void closePopups() {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        settle();
    }

    QList<QByteArray> played_;
};

TEST_F(PlaylistActions, EnterPlaysTheTopmostSelectedEntry) {
    addEntries({"/m/a.sap", "/m/b.sap", "/m/c.sap", "/m/d.sap"});
    showWindow();
    // The rows are selected out of order on purpose: row 3 comes first, but row 1 is topmost and
    // must be the one played.
    selectRows({3, 1, 2});
    pressKey(Qt::Key_Return);
    EXPECT_EQ(played_, QList<QByteArray>{"/m/b.sap"});
    EXPECT_EQ(model_.CurrentItem(), 1);
    // The pool holds row numbers, so the played entry is looked for as 1, not by its name.
    const std::vector<TRandomList::Value> pool = model_.RandomPool().Values();
    EXPECT_EQ(std::count(pool.begin(), pool.end(), 1u), 0) << "the played entry leaves the pool";
    // The keypad's Enter does the same.
    selectRows({2, 3});
    pressKey(Qt::Key_Enter);
    // played_ is not emptied between the two keys, so the first name still leads the list.
    EXPECT_EQ(played_, (QList<QByteArray>{"/m/b.sap", "/m/c.sap"}));
    EXPECT_EQ(model_.CurrentItem(), 2);
}

TEST_F(PlaylistActions, EnterWithNothingSelectedPlaysNothingAndDropsTheCurrentEntry) {
    addEntries({"/m/a.sap", "/m/b.sap"});
    showWindow();
    // Row 1 is made current beforehand; otherwise the -1 at the end would prove nothing.
    ASSERT_TRUE(model_.ChooseEntry(false, 1));
    selectRows({});
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(played_.isEmpty());
    EXPECT_EQ(model_.CurrentItem(), -1);
}

TEST_F(PlaylistActions, DoubleClickPlaysTheRowClickedAndOnEmptySpaceNothing) {
    addEntries({"/m/a.sap", "/m/b.sap", "/m/c.sap"});
    showWindow();
    // Row 1 is left out of the selection. Playing the topmost selected entry would give a.sap, so
    // b.sap shows that the clicked row counts.
    selectRows({0, 2});
    click(rowCentre(1), 2);
    EXPECT_EQ(played_, QList<QByteArray>{"/m/b.sap"});
    EXPECT_EQ(model_.CurrentItem(), 1);
    EXPECT_EQ(selectedRows(), std::vector<int>{1});

    // Below the last row: the first click clears the selection, the double click finds nothing.
    const QPoint below = rowCentre(2) + QPoint(0, 60);
    click(below, 2);
    // The one name is left from the double click on row 1; the click on empty space added none.
    EXPECT_EQ(played_.size(), 1);
    EXPECT_TRUE(selectedRows().empty());
    EXPECT_EQ(model_.CurrentItem(), -1);
}

TEST_F(PlaylistActions, ASingleClickOnlySelects) {
    addEntries({"/m/a.sap", "/m/b.sap"});
    showWindow();
    click(rowCentre(0));
    EXPECT_EQ(selectedRows(), std::vector<int>{0});
    EXPECT_TRUE(played_.isEmpty());
    EXPECT_EQ(model_.CurrentItem(), -1);
}

TEST_F(PlaylistActions, MenusShowTheirItemsAllEnabled) {
    // The list is empty here, so the items are enabled without any entry or selection to act on.
    showWindow();
    EXPECT_EQ(itemsOf(menu("plMenu")),
              (QStringList{QStringLiteral("Play item|Enter|1"), QStringLiteral("-"),
                           QStringLiteral("Remove item(s)|Del|1"),
                           QStringLiteral("Crop files|Ctrl+Del|1")}));
    EXPECT_EQ(
        itemsOf(menu("RemMenu")),
        (QStringList{QStringLiteral("Remove all Dead files||1"),
                     QStringLiteral("Physicaly remove selected file(s)||1"), QStringLiteral("-"),
                     QStringLiteral("Remove all||1"), QStringLiteral("Crop files|Ctrl+Del|1")}));
}

TEST_F(PlaylistActions, RightClickOpensThePopupMenuAndRemOpensItsMenu) {
    addEntries({"/m/a.sap"});
    showWindow();
    QListView* view = window_->listView();
    const QPoint inView = view->visualRect(model_.index(0)).center();
    // The event goes to the viewport, which is the widget that gets mouse input in a scrolling
    // view, and it carries the same point in viewport and in screen coordinates.
    QContextMenuEvent context(QContextMenuEvent::Mouse, inView,
                              view->viewport()->mapToGlobal(inView));
    QApplication::sendEvent(view->viewport(), &context);
    settle();
    // The menu has to open without waiting for a choice: if it ran its own loop, sendEvent would
    // not return until it closed and this check would come too late.
    EXPECT_EQ(QApplication::activePopupWidget(), menu("plMenu"));
    closePopups();

    button("SpeedButton3")->click();
    settle();
    EXPECT_EQ(QApplication::activePopupWidget(), menu("RemMenu"));
    closePopups();
}

TEST_F(PlaylistActions, RemoveAllEmptiesTheList) {
    addEntries({"/m/a.sap", "/m/b.sap", "/m/c.sap"});
    showWindow();
    // A current entry is set first, so that the reset to -1 below is a real change.
    ASSERT_TRUE(model_.ChooseEntry(true, std::nullopt));
    // The caption is compared whole, which keeps "Remove all Dead files" from being triggered too.
    for (QAction* a : menu("RemMenu")->actions())
        if (a->text() == QStringLiteral("Remove all")) a->trigger();
    EXPECT_EQ(model_.Count(), 0);
    EXPECT_EQ(model_.CurrentItem(), -1);
    EXPECT_TRUE(model_.RandomPool().IsEmpty());
}

TEST_F(PlaylistActions, TheButtonStripHoldsItsThreeButtonsAtTheirPlaces) {
    showWindow();
    const std::pair<const char*, int> expected[] = {
        {"SpeedButton2", 5}, {"SpeedButton3", 32}, {"SpeedButton4", 221}};
    const QStringList captions{QStringLiteral("ADD"), QStringLiteral("REM"), QStringLiteral("SAV")};
    // Steps through captions in parallel with expected, so both lists must stay in the same order.
    int i = 0;
    for (const auto& [name, x] : expected) {
        QAbstractButton* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), captions[i++]);
        EXPECT_EQ(b->geometry().x(), x) << name;
        EXPECT_EQ(b->size(), QSize(23, 21)) << name;
        // The strip keeps to the bottom of the window.
        const QPoint bottom = b->mapTo(window_.get(), QPoint(0, b->height()));
        // Up to 8 pixels may lie below a button: in a window 300 high its lower edge must be at
        // 292 or further down.
        EXPECT_GE(bottom.y(), window_->height() - 8) << name;
    }
}

TEST_F(PlaylistActions, SaveAppendsTheExtensionAndStartsInTheProgramsFolderEveryTime) {
    addEntries({"/m/a.sap", "/m/sub/b.sap"});
    showWindow();
    QAbstractButton* sav = button("SpeedButton4");
    ASSERT_NE(sav, nullptr);
    const QString programDir = programDataDir();
    QString startedIn;
    // The click does not return while the dialog is open, so the second function inspects and
    // closes the dialog in the meantime.
    whileModal([&] { sav->click(); },
               [&](QWidget* modal) {
                   auto* dialog = qobject_cast<QFileDialog*>(modal);
                   // A failing ASSERT leaves only this lambda, and the test body carries on after
                   // whileModal.
                   ASSERT_NE(dialog, nullptr);
                   startedIn = dialog->directory().absolutePath();
                   dialog->setDirectory(QDir::temp());  // wander off, then give up
                   dialog->reject();
               });
    // This first visit sets the baseline; the same check after the second one shows that the
    // folder wandered to was not remembered.
    EXPECT_EQ(startedIn, programDir);

    whileModal([&] { sav->click(); },
               [&](QWidget* modal) {
                   auto* dialog = qobject_cast<QFileDialog*>(modal);
                   ASSERT_NE(dialog, nullptr);
                   startedIn = dialog->directory().absolutePath();
                   // "fileNameEdit" is the name field inside Qt's own dialog, so the lookup works
                   // only while the window does not use the platform's native one.
                   dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                       ->setText(QStringLiteral("mine"));
                   // Only "mine" was typed, and the file is read back below as "mine.pla".
                   dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
               });
    EXPECT_EQ(startedIn, programDir);
    // Reading into a fresh model checks what reached the disk, in order, without touching model_.
    PlaylistModel reread;
    ASSERT_EQ(
        appendPlaylistFile(QFile::encodeName(programDir + QStringLiteral("/mine.pla")), reread),
        QString());
    ASSERT_EQ(reread.Count(), 2);
    EXPECT_EQ(reread.FileNameAt(0), "/m/a.sap");
    EXPECT_EQ(reread.FileNameAt(1), "/m/sub/b.sap");
    EXPECT_EQ(model_.Count(), 2);
}

TEST_F(PlaylistActions, SaveNamesTheEntriesLeftOutInOneBox) {
    // Two of the four names contain a character that keeps them out of the saved file: a bar in
    // one, a backslash in the other.
    addEntries({"/m/a.sap", "/m/pipe|name.sap", "/m/back\\slash.sap", "/m/b.sap"});
    showWindow();
    QAbstractButton* sav = button("SpeedButton4");
    ASSERT_NE(sav, nullptr);
    QStringList boxes;
    // One click leads to two modal windows in turn, the file dialog and then the message, so a
    // repeating timer answers whichever is active.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QStringLiteral("odd"));
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.append(box->text());
            // Closing the box lets the blocked click() return.
            box->accept();
        }
    });
    poll.start(10);
    sav->click();
    poll.stop();
    // Both names must share a single box; one box per name would give 2 here.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("2 entries were left out")))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("/m/pipe|name.sap")));
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("/m/back\\slash.sap")));
    EXPECT_FALSE(boxes[0].contains(QStringLiteral("/m/a.sap")));
    PlaylistModel reread;
    ASSERT_EQ(appendPlaylistFile(QFile::encodeName(programDataDir() + QStringLiteral("/odd.pla")),
                                 reread),
              QString());
    EXPECT_EQ(reread.Count(), 2) << "everything else is saved";
}

}  // namespace
}  // namespace nebrik::test
