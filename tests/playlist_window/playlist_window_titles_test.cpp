// SPDX-License-Identifier: GPL-3.0-or-later
// What the list tells of itself: the tooltip names the row's file and how many entries the
// list holds and how long the known ones play.
#include <QHelpEvent>
#include <QToolTip>

#include "playlist_window_support.h"

namespace nebrik::test {
namespace {

class PlaylistTitles : public PlaylistWindowTest {
protected:
    QString toolTipAt(QPoint viewportPos) {
        QWidget* viewport = window_->listView()->viewport();
        QHelpEvent help(QEvent::ToolTip, viewportPos, viewport->mapToGlobal(viewportPos));
        QApplication::sendEvent(viewport, &help);
        settle();
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

TEST_F(PlaylistTitles, TheToolTipAddsTheEntriesAndTheirKnownLength) {
    addEntries({"/m/a.sap", "/m/b.sap", "/m/a.sap"});
    showWindow();
    const QPoint firstRow = window_->listView()->visualRect(model_.index(0)).center();
    const QPoint belowRows(20, window_->listView()->viewport()->height() - 5);
    EXPECT_EQ(toolTipAt(firstRow), QStringLiteral("/m/a.sap\n3 entries"));

    model_.SetTitles({{"/m/a.sap", {QStringLiteral("Ann"), QStringLiteral("One"), 65000}}});
    EXPECT_EQ(model_.Node(2)->Info.Author, QStringLiteral("Ann")) << "every entry of the file";
    EXPECT_EQ(toolTipAt(firstRow), QStringLiteral("/m/a.sap\n3 entries, 2:10 known for 2"));
    EXPECT_EQ(toolTipAt(belowRows), QStringLiteral("3 entries, 2:10 known for 2"));

    model_.SetTitles({{"/m/b.sap", {{}, {}, 3600000}}});
    EXPECT_EQ(toolTipAt(belowRows), QStringLiteral("3 entries, 1:02:10"));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral(" play list")) << "the caption keeps its text";
}

}  // namespace
}  // namespace nebrik::test
