// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist window's find as you type: the find box under the list, the narrowed list that
// replaces the whole one while the box is open, and playing the chosen entry. The finding itself
// is EntryFinder's; the narrowed list is FoundEntries.
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "playlist/FoundEntries.h"
#include "playlist/PlaylistModel.h"
#include "playlist/window/ListScrollBar.h"
#include "playlist/window/PlaylistFindBox.h"
#include "playlist/window/PlaylistRowDelegate.h"
#include "playlist/window/PlaylistWindow.h"

namespace nebrik {

void PlaylistWindow::buildFind() {
    foundEntries_ = new FoundEntries(model_, this);
    foundView_ = new QListView(this);
    foundView_->setObjectName(QStringLiteral("FoundList"));
    foundView_->setModel(foundEntries_);
    foundDelegate_ = new PlaylistRowDelegate(foundView_);
    foundView_->setItemDelegate(foundDelegate_);
    foundView_->setUniformItemSizes(true);
    foundView_->setSelectionMode(QAbstractItemView::SingleSelection);
    foundView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    foundView_->setFrameShape(QFrame::NoFrame);
    foundView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keys stay with the find box; a click only chooses.
    foundView_->setFocusPolicy(Qt::NoFocus);
    styleListScrollBar(*foundView_->verticalScrollBar());
    foundView_->setPalette(PList->palette());
    foundView_->viewport()->setCursor(Qt::PointingHandCursor);
    foundView_->viewport()->installEventFilter(this);
    foundView_->hide();

    findBox_ = new PlaylistFindBox(this);
    findBox_->hide();
    connect(findBox_, &PlaylistFindBox::queryChanged, this, &PlaylistWindow::findAgain);
    connect(findBox_, &PlaylistFindBox::stepRequested, this, &PlaylistWindow::stepFound);
    connect(findBox_, &PlaylistFindBox::accepted, this, &PlaylistWindow::playFound);
    connect(findBox_, &PlaylistFindBox::cancelled, this, &PlaylistWindow::closeFind);

    // What the list holds can change while the box is open (a folder coming in, titles read).
    for (auto signal : {&PlaylistModel::rowsInserted, &PlaylistModel::rowsRemoved})
        connect(&model_, signal, this, &PlaylistWindow::refindSoon);
    connect(&model_, &PlaylistModel::modelReset, this, &PlaylistWindow::refindSoon);
    connect(&model_, &PlaylistModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles != QList<int>{PlaylistModel::IsCurrentRole}) refindSoon();
            });
}

// The box takes the bottom row of the list's place; the narrowed list the rest of it.
void PlaylistWindow::layoutFind(const QRect& listArea) {
    const int boxHeight = std::min(findBox_->heightPx(), listArea.height());
    findBox_->setGeometry(listArea.left(), listArea.bottom() + 1 - boxHeight, listArea.width(),
                          boxHeight);
    foundView_->setGeometry(listArea.adjusted(0, 0, 0, -boxHeight));
}

bool PlaylistWindow::findOpen() const { return findBox_->isVisible(); }

void PlaylistWindow::openFind() {
    if (!isVisible()) show();
    raise();
    activateWindow();
    if (!findOpen()) {
        findBox_->clear();
        rebuildFinder();
        findAgain();
        PList->hide();
        foundView_->show();
        findBox_->show();
        foundView_->raise();
        findBox_->raise();
    }
    findBox_->setFocus(Qt::ShortcutFocusReason);
}

void PlaylistWindow::closeFind() {
    if (!findOpen()) return;
    findBox_->hide();
    foundView_->hide();
    foundEntries_->setRows({});
    PList->show();
    PList->setFocus(Qt::OtherFocusReason);
}

void PlaylistWindow::rebuildFinder() {
    std::vector<QString> texts;
    texts.reserve(std::size_t(model_.Count()));
    for (int row = 0; row < model_.Count(); ++row) {
        const TPlayListNode* node = model_.Node(row);
        texts.push_back(EntryFinder::searchTextOf(entryCaption(node->FileName), node->Info.Author,
                                                  node->Info.Title));
    }
    finder_.setEntries(std::move(texts));
}

// The chosen entry stays chosen while it still matches; otherwise the first match is.
void PlaylistWindow::findAgain() {
    const int chosen = foundEntries_->playlistRow(foundView_->currentIndex().row());
    std::vector<int> rows = finder_.find(findBox_->query());
    const auto kept = std::lower_bound(rows.begin(), rows.end(), chosen);
    const int chosenAt =
        kept != rows.end() && *kept == chosen ? static_cast<int>(kept - rows.begin()) : 0;
    foundEntries_->setRows(std::move(rows));
    findBox_->setMatchCount(foundEntries_->rowCount(), model_.Count());
    chooseFound(chosenAt);
}

// Changes come in bursts (a batch of rows, then its titles): one new search after them.
void PlaylistWindow::refindSoon() {
    if (!findOpen() || refindPending_) return;
    refindPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refindPending_ = false;
        if (!findOpen()) return;
        rebuildFinder();
        findAgain();
    });
}

void PlaylistWindow::stepFound(int step) {
    const int count = foundEntries_->rowCount();
    if (count == 0) return;
    chooseFound(std::clamp(foundView_->currentIndex().row() + step, 0, count - 1));
}

void PlaylistWindow::chooseFound(int foundRow) {
    const QModelIndex index = foundEntries_->index(foundRow);
    if (!index.isValid()) return;
    foundView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    foundView_->scrollTo(index);
}

// As a double click on the entry's row in the whole list: the row alone selected, then "Play
// item".
void PlaylistWindow::playFound() {
    const int row = foundEntries_->playlistRow(foundView_->currentIndex().row());
    if (row < 0) return;
    closeFind();
    const QModelIndex index = model_.index(row);
    selection_.setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    PList->scrollTo(index);
    acPlayItemExecute();
}

void PlaylistWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Find)) {
        openFind();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace nebrik
