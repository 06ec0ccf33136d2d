// SPDX-License-Identifier: GPL-3.0-or-later
// Find as you type in the playlist window: Ctrl+F opens the find box, letters narrow the list,
// Up and Down choose, Enter plays the chosen entry as a double click would, Esc leaves the list
// as it was; the list's own keys do not act on the hidden whole list meanwhile.
#include <QAbstractItemModel>

#include "playlist/window/PlaylistFindBox.h"
#include "playlist_window_support.h"

namespace nebrik::test {
namespace {

class PlaylistFind : public PlaylistWindowTest {
protected:
    void SetUp() override {
        PlaylistWindowTest::SetUp();
        QObject::connect(window_.get(), &PlaylistWindow::playEntry,
                         [this](const QByteArray& name) { played_.append(name); });
        addEntries({"/m/Badkowski_Marek__Full_End.sap", "/m/Bienias_Adam__Ice_Machine.sap",
                    "/m/Czartynski_Marcin__Rave_2.sap", "/m/Mario.sap", "/m/Lasermania.sap"});
        showWindow();
    }
    void type(const QString& text) {
        for (QChar c : text) {
            const int key = c.toUpper().unicode();
            qt_handleKeyEvent(window_->windowHandle(), QEvent::KeyPress, key, Qt::NoModifier,
                              QString(c), false, 1);
            qt_handleKeyEvent(window_->windowHandle(), QEvent::KeyRelease, key, Qt::NoModifier,
                              QString(c), false, 1);
        }
        settle();
    }
    PlaylistFindBox* findBox() const { return window_->findChild<PlaylistFindBox*>(); }
    // The playlist positions the narrowed list shows, top down.
    std::vector<int> shownPositions() const {
        const QAbstractItemModel* found = window_->foundView()->model();
        std::vector<int> positions;
        for (int row = 0; row < found->rowCount(); ++row)
            positions.push_back(found->index(row, 0).data(PlaylistModel::PositionRole).toInt());
        return positions;
    }
    int chosenPosition() const {
        return window_->foundView()->currentIndex().data(PlaylistModel::PositionRole).toInt();
    }

    QList<QByteArray> played_;
};

TEST_F(PlaylistFind, CtrlFOpensTheBoxAndEachLetterNarrowsTheList) {
    EXPECT_FALSE(window_->findOpen());
    pressKey(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window_->findOpen());
    EXPECT_TRUE(findBox()->hasFocus());
    EXPECT_FALSE(window_->listView()->isVisible());
    EXPECT_EQ(shownPositions(), (std::vector<int>{0, 1, 2, 3, 4}));

    const struct {
        const char* typed;
        std::vector<int> positions;
    } steps[] = {{"m", {0, 1, 2, 3, 4}}, {"ar", {0, 2, 3}}, {"c", {2}}, {"x", {}}};
    QString query;
    for (const auto& step : steps) {
        type(QString::fromLatin1(step.typed));
        query += QString::fromLatin1(step.typed);
        EXPECT_EQ(findBox()->query(), query);
        EXPECT_EQ(shownPositions(), step.positions) << "after \"" << qPrintable(query) << '"';
    }
    pressKey(Qt::Key_Backspace);
    pressKey(Qt::Key_Backspace);
    EXPECT_EQ(findBox()->query(), QStringLiteral("mar"));
    EXPECT_EQ(shownPositions(), (std::vector<int>{0, 2, 3}));
    type(QStringLiteral(" full"));
    EXPECT_EQ(shownPositions(), (std::vector<int>{0}));
    EXPECT_TRUE(played_.isEmpty());
}

TEST_F(PlaylistFind, UpAndDownChooseAndEnterPlaysTheChosenEntryAsADoubleClickWould) {
    selectRows({4});
    pressKey(Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("mar"));
    EXPECT_EQ(chosenPosition(), 0);  // the first match is chosen
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Down);  // stays on the last match
    EXPECT_EQ(chosenPosition(), 3);
    pressKey(Qt::Key_Up);
    EXPECT_EQ(chosenPosition(), 2);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(played_, QList<QByteArray>{"/m/Czartynski_Marcin__Rave_2.sap"});
    EXPECT_FALSE(window_->findOpen());
    EXPECT_TRUE(window_->listView()->isVisible());
    EXPECT_EQ(model_.CurrentItem(), 2);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2}));
}

TEST_F(PlaylistFind, EscLeavesTheListAsItWasAndTheListKeysWaitMeanwhile) {
    selectRows({1, 3});
    pressKey(Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("r"));  // an effect's letter in the main window: here it is typed
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Delete);                       // "Remove item(s)" on the whole list
    pressKey(Qt::Key_Delete, Qt::ControlModifier);  // "Crop files"
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(window_->findOpen());
    EXPECT_FALSE(window_->foundView()->isVisible());
    EXPECT_TRUE(window_->listView()->isVisible());
    EXPECT_EQ(model_.Count(), 5);
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(model_.CurrentItem(), -1);
    EXPECT_TRUE(played_.isEmpty());
    // Opened again, the box starts empty.
    pressKey(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(findBox()->query(), QString());
    EXPECT_EQ(shownPositions(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(PlaylistFind, EntriesArrivingWhileTheBoxIsOpenAreFoundAndADoubleClickPlaysOne) {
    pressKey(Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("zebra"));
    EXPECT_EQ(shownPositions(), std::vector<int>{});
    addEntries({"/m/Zebra.sap", "/m/Other.sap", "/m/Zebra_Crossing.sap"});
    EXPECT_EQ(shownPositions(), (std::vector<int>{5, 7}));
    QListView* found = window_->foundView();
    const QRect rect = found->visualRect(found->model()->index(1, 0));
    click(found->viewport()->mapTo(window_.get(), rect.center()), 2);
    EXPECT_EQ(played_, QList<QByteArray>{"/m/Zebra_Crossing.sap"});
    EXPECT_EQ(model_.CurrentItem(), 7);
}

}  // namespace
}  // namespace nebrik::test
