// SPDX-License-Identifier: GPL-3.0-or-later
// How the playlist view draws its rows: "N. caption" at +1,+1 in the list's pixel font, green on
// black, selected rows on the hot-track blue, the current entry white while it is not selected,
// and the numbers following the rows when rows go.
#include <QImage>
#include <QPainter>

#include "playlist/window/PlaylistRowDelegate.h"
#include "playlist_window_support.h"

namespace nebrik::test {
namespace {

// The row as it should look: the fill, and the text in the list's font at +1,+1.
QImage expectedRow(QSize size, const QString& text, QColor fill, QColor pen) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    QPainter painter(&image);
    painter.setFont(playlistFont());
    painter.setPen(pen);
    painter.drawText(QRect(QPoint(1, 1), size - QSize(1, 1)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return image;
}

bool contains(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

class PlaylistDrawing : public PlaylistWindowTest {
protected:
    QImage grabRow(int row) {
        QListView* view = window_->listView();
        const QImage all = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return all.copy(view->visualRect(model_.index(row)));
    }
    void expectRow(int row, const QString& text, QColor fill, QColor pen) {
        const QImage got = grabRow(row);
        EXPECT_EQ(got, expectedRow(got.size(), text, fill, pen))
            << "row " << row << " should read \"" << text.toStdString() << "\"";
    }
};

TEST_F(PlaylistDrawing, SelectedCurrentAndPlainRowsHaveTheirColours) {
    addEntries({"/m/first.sap", "/m/second.sap", "/m/third.sap", "/m/fourth.sap"});
    showWindow();
    ASSERT_TRUE(model_.ChooseEntry(true, std::nullopt));  // row 0 becomes the current entry
    selectRows({2});
    settle();

    const QImage current = grabRow(0);
    const QImage selected = grabRow(2);
    const QImage plain = grabRow(1);
    ASSERT_GT(current.height(), 8);
    // The whole row is filled, text begins one pixel in: the top line and the left column are
    // fill colour, and the fill reaches the view's right edge.
    for (const auto& [image, fill] :
         {std::pair{current, kPlaylistBackground}, std::pair{selected, kPlaylistHotTrack},
          std::pair{plain, kPlaylistBackground}}) {
        for (int x = 0; x < image.width(); ++x) EXPECT_EQ(image.pixelColor(x, 0), fill) << x;
        for (int y = 0; y < image.height(); ++y) EXPECT_EQ(image.pixelColor(0, y), fill) << y;
        EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() / 2), fill);
    }
    EXPECT_GE(selected.width(), window_->listView()->viewport()->width() - 1);
    EXPECT_TRUE(contains(current, Qt::white));
    EXPECT_FALSE(contains(current, kPlaylistText));
    EXPECT_TRUE(contains(selected, kPlaylistText));
    EXPECT_TRUE(contains(plain, kPlaylistText));
    EXPECT_FALSE(contains(plain, Qt::white));

    expectRow(0, QStringLiteral("1. first.sap"), kPlaylistBackground, kPlaylistCurrentText);
    expectRow(1, QStringLiteral("2. second.sap"), kPlaylistBackground, kPlaylistText);
    expectRow(2, QStringLiteral("3. third.sap"), kPlaylistHotTrack, kPlaylistText);
    expectRow(3, QStringLiteral("4. fourth.sap"), kPlaylistBackground, kPlaylistText);
}

TEST_F(PlaylistDrawing, TheCurrentEntryWhenSelectedIsDrawnAsSelected) {
    addEntries({"/m/a.sap", "/m/b.sap"});
    showWindow();
    ASSERT_TRUE(model_.ChooseEntry(false, 1));
    selectRows({1});
    expectRow(1, QStringLiteral("2. b.sap"), kPlaylistHotTrack, kPlaylistText);
    EXPECT_FALSE(contains(grabRow(1), Qt::white));
    // Focus elsewhere: the selection stays visible.
    window_->listView()->clearFocus();
    settle();
    expectRow(1, QStringLiteral("2. b.sap"), kPlaylistHotTrack, kPlaylistText);
}

TEST_F(PlaylistDrawing, DelRemovesTheSelectedRowsAndTheRestAreRenumbered) {
    addEntries({"/m/a.sap", "/m/b.sap", "/m/c.sap", "/m/d.sap", "/m/e.sap"});
    showWindow();
    selectRows({0, 1, 3});
    pressKey(Qt::Key_Delete);
    ASSERT_EQ(model_.Count(), 2);
    EXPECT_EQ(model_.FileNameAt(0), "/m/c.sap");
    EXPECT_EQ(model_.FileNameAt(1), "/m/e.sap");
    EXPECT_TRUE(selectedRows().empty());
    expectRow(0, QStringLiteral("1. c.sap"), kPlaylistBackground, kPlaylistText);
    expectRow(1, QStringLiteral("2. e.sap"), kPlaylistBackground, kPlaylistText);
}

TEST_F(PlaylistDrawing, TheRowNumberFollowsThePosition) {
    EXPECT_EQ(playlistRowText(0, QStringLiteral("a.sap")), QStringLiteral("1. a.sap"));
    EXPECT_EQ(playlistRowText(99999, QStringLiteral("z.sap")), QStringLiteral("100000. z.sap"));
    // Many rows: the last one, scrolled into view, carries its number.
    QList<QByteArray> names;
    for (int i = 0; i < 1000; ++i) names.append("/m/" + QByteArray::number(i) + ".sap");
    model_.AddEntries(names);
    showWindow();
    window_->listView()->scrollToBottom();
    settle();
    expectRow(999, QStringLiteral("1000. 999.sap"), kPlaylistBackground, kPlaylistText);
}

}  // namespace
}  // namespace nebrik::test
