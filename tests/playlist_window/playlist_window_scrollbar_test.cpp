// SPDX-License-Identifier: GPL-3.0-or-later
// The list's scroll bar as drawn: a dark track and a thumb in the list's green, nothing of the
// toolkit's light grey.
#include <QImage>
#include <QScrollBar>

#include "playlist/window/ListScrollBar.h"
#include "playlist/window/PlaylistRowDelegate.h"
#include "playlist_window_support.h"

namespace nebrik::test {
namespace {

using PlaylistScrollBar = PlaylistWindowTest;

TEST_F(PlaylistScrollBar, TrackIsDarkAndThumbGreenWithoutGrey) {
    QList<QByteArray> names;
    for (int i = 0; i < 200; ++i) names.append("/m/" + QByteArray::number(i) + ".sap");
    model_.AddEntries(names);
    showWindow();
    settle();
    QScrollBar* bar = window_->listView()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), kListScrollBarWidthPx);

    const QImage image = bar->grab().toImage();
    const int x = image.width() / 2;
    // At the top the thumb, at the bottom the empty track.
    EXPECT_EQ(QColor(image.pixel(x, 2)), kPlaylistText);
    EXPECT_EQ(QColor(image.pixel(x, image.height() - 3)), kListScrollTrack);
    for (int y = 0; y < image.height(); ++y) {
        for (int px = 0; px < image.width(); ++px) {
            const QColor colour(image.pixel(px, y));
            ASSERT_TRUE(colour == kPlaylistText || colour == kListScrollTrack)
                << "pixel " << px << "," << y << " is " << colour.name().toStdString();
        }
    }
}

}  // namespace
}  // namespace nebrik::test
