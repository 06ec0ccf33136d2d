// SPDX-License-Identifier: GPL-3.0-or-later
// The frameless window: its size and minimum, the resize zones of its border, resizing by hand
// where the platform cannot, the caption bar and its "X".
#include <QImage>

#include "display/CaptionBar.h"
#include "playlist/window/ResizeZones.h"
#include "playlist_window_support.h"

namespace nebrik::test {
namespace {

struct ZoneCase {
    int x, y;
    ResizeZone zone;
};

// A window of 274 x 482: zones reach 5 pixels in from the left and top (6 rows for the top-left
// corner) and 5 from the right and bottom (x > W - 6, y > H - 6).
TEST(ResizeZones, HitTestTable) {
    constexpr int W = 274, H = 482;
    const ZoneCase cases[] = {
        {0, 0, ResizeZone::TopLeft},
        {4, 4, ResizeZone::TopLeft},
        {4, 5, ResizeZone::TopLeft},  // the top-left corner's extra row
        {4, 6, ResizeZone::Left},
        {5, 0, ResizeZone::Top},
        {5, 5, ResizeZone::None},
        {100, 4, ResizeZone::Top},
        {100, 5, ResizeZone::None},
        {269, 4, ResizeZone::TopRight},
        {273, 0, ResizeZone::TopRight},
        {268, 4, ResizeZone::Top},
        {269, 5, ResizeZone::Right},
        {273, 240, ResizeZone::Right},
        {268, 240, ResizeZone::None},
        {0, 240, ResizeZone::Left},
        {0, 481, ResizeZone::BottomLeft},
        {4, 477, ResizeZone::BottomLeft},
        {4, 476, ResizeZone::Left},
        {5, 477, ResizeZone::Bottom},
        {269, 477, ResizeZone::BottomRight},
        {273, 481, ResizeZone::BottomRight},
        {268, 477, ResizeZone::Bottom},
        {100, 481, ResizeZone::Bottom},
        {100, 476, ResizeZone::None},
        {137, 240, ResizeZone::None},
        {-1, 240, ResizeZone::Left},
        {300, 600, ResizeZone::BottomRight},
    };
    for (const ZoneCase& c : cases) {
        EXPECT_EQ(resizeZoneAt(c.x, c.y, W, H), c.zone) << "at " << c.x << "," << c.y;
    }
}

TEST(ResizeZones, EdgesAndCursorsOfEachZone) {
    EXPECT_EQ(edgesOf(ResizeZone::TopLeft), Qt::TopEdge | Qt::LeftEdge);
    EXPECT_EQ(edgesOf(ResizeZone::BottomRight), Qt::BottomEdge | Qt::RightEdge);
    EXPECT_EQ(edgesOf(ResizeZone::Right), Qt::RightEdge);
    EXPECT_EQ(edgesOf(ResizeZone::None), Qt::Edges());
    EXPECT_EQ(cursorOf(ResizeZone::TopRight), Qt::SizeBDiagCursor);
    EXPECT_EQ(cursorOf(ResizeZone::Bottom), Qt::SizeVerCursor);
    EXPECT_EQ(cursorOf(ResizeZone::None), Qt::ArrowCursor);
}

TEST(ResizeZones, ResizedGeometryMovesTheZonesEdgesAndKeepsTheMinimum) {
    const QRect start(100, 200, 274, 482);
    const QSize minimum(270, 100);
    struct Case {
        ResizeZone zone;
        QPoint delta;
        QRect expected;
    } cases[] = {
        {ResizeZone::BottomRight, {30, 40}, {100, 200, 304, 522}},
        {ResizeZone::BottomRight, {-500, -500}, {100, 200, 270, 100}},
        {ResizeZone::TopLeft, {-10, -20}, {90, 180, 284, 502}},
        // Dragging the left edge past the minimum leaves the right edge where it was.
        {ResizeZone::Left, {50, 999}, {104, 200, 270, 482}},
        {ResizeZone::Top, {7, 1000}, {100, 582, 274, 100}},
        {ResizeZone::Right, {5, 5}, {100, 200, 279, 482}},
        {ResizeZone::None, {5, 5}, start},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resizedGeometry(start, c.zone, c.delta, minimum), c.expected)
            << "zone " << int(c.zone);
    }
}

class PlaylistFrame : public PlaylistWindowTest {
protected:
    void drag(QPoint from, QPoint by) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, from + by / 2, Qt::LeftButton);
        // The window may have moved its origin: the pointer's screen position is what counts.
        const QPoint endGlobal = startGlobal_ + by;
        mouse(QEvent::MouseButtonRelease, window_->mapFromGlobal(endGlobal), Qt::NoButton);
        settle();
    }
    void beginAt(QPoint from) { startGlobal_ = window_->mapToGlobal(from); }

    QPoint startGlobal_;
};

TEST_F(PlaylistFrame, FramelessWindowWithItsSizeColourAndMinimum) {
    showWindow();
    EXPECT_EQ(window_->objectName(), QStringLiteral("TNebrik_PlayList"));
    EXPECT_TRUE(window_->windowFlags().testFlag(Qt::FramelessWindowHint));
    // A client area of 270 x 478 inside a two-pixel border.
    EXPECT_EQ(window_->size(), QSize(274, 482));
    EXPECT_EQ(window_->minimumSize(), QSize(270, 100));
    const QImage face = window_->grab().toImage();
    EXPECT_EQ(face.pixelColor(0, 0), QColor(75, 75, 75));
    EXPECT_EQ(face.pixelColor(window_->width() - 1, window_->height() - 1), QColor(75, 75, 75));
    window_->resize(100, 50);
    settle();
    EXPECT_EQ(window_->size(), QSize(270, 100));
    // Even at its smallest the list keeps a place between the bar and the buttons.
    EXPECT_GT(window_->listView()->height(), 0);
}

TEST_F(PlaylistFrame, DraggingTheBorderResizesWithinTheMinimum) {
    showWindow();
    const QSize start = window_->size();
    const QPoint corner(start.width() - 1, start.height() - 1);
    beginAt(corner);
    drag(corner, {30, 40});
    EXPECT_EQ(window_->size(), start + QSize(30, 40));

    const QRect before = window_->geometry();
    const QPoint leftEdge(0, 200);
    beginAt(leftEdge);
    drag(leftEdge, {500, 0});
    EXPECT_EQ(window_->width(), 270);
    EXPECT_EQ(window_->geometry().right(), before.right());
    // The list follows the window.
    EXPECT_EQ(window_->listView()->width(), 270 - 4);
}

TEST_F(PlaylistFrame, PressesOnTheChildrenDoNotResize) {
    addEntries({"/m/a.sap"});
    showWindow();
    const QSize start = window_->size();
    // Within the right resize zone, but over the list: the list answers.
    const QPoint overList(start.width() - 4, 200);
    ASSERT_EQ(window_->childAt(overList)->parentWidget(), window_->listView());
    beginAt(overList);
    drag(overList, {40, 0});
    EXPECT_EQ(window_->size(), start);
}

TEST_F(PlaylistFrame, TheCaptionBarShowsTheTitleCentredAndItsXHides) {
    showWindow();
    auto* header = window_->findChild<CaptionBar*>(QStringLiteral("Header"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), QStringLiteral(" play list"));
    EXPECT_EQ(header->textAlignment(), CaptionBar::TextAlignment::Centre);
    EXPECT_EQ(header->geometry(), QRect(2, 2, 270, 18));
    EXPECT_EQ(window_->listView()->geometry(), QRect(2, 20, 270, 433));
    ASSERT_EQ(header->buttons().size(), 1);
    QAbstractButton* close = header->buttons().first();
    EXPECT_EQ(close->text(), QStringLiteral("X"));
    close->click();
    settle();
    EXPECT_FALSE(window_->isVisible());
    // Hidden, not gone: showing it again brings the same list back.
    window_->show();
    settle();
    EXPECT_TRUE(window_->isVisible());
}

}  // namespace
}  // namespace nebrik::test
