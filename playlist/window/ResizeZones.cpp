// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/window/ResizeZones.h"

#include <algorithm>

namespace nebrik {
namespace {

// How far into the window the zones reach from each edge, in pixels.
constexpr int kLeftReach = 5;        // x < 5
constexpr int kTopReach = 5;         // y < 5
// At x = 2, y = 5 this gives TopLeft, although the top zone ends at y = 4. The top-right corner
// has no such extra row: there y = 5 is already Right.
constexpr int kTopLeftTopReach = 6;  // y < 6 for the top-left corner only
// The comparison is strict, so the far zones are five pixels deep like the near ones: with a width
// of 274, x from 269 to 273 counts as right.
constexpr int kFarReach = 6;         // x > W - 6, y > H - 6

}  // namespace

// Coordinates are relative to the window's top-left corner. Corners are tested before edges,
// because a corner point also satisfies the tests of its two edges and would otherwise never be
// reported as a corner.
ResizeZone resizeZoneAt(int x, int y, int width, int height) {
    const bool left = x < kLeftReach;
    const bool top = y < kTopReach;
    const bool right = x > width - kFarReach;
    const bool bottom = y > height - kFarReach;
    if (left && y < kTopLeftTopReach) return ResizeZone::TopLeft;
    if (right && top) return ResizeZone::TopRight;
    if (left && bottom) return ResizeZone::BottomLeft;
    if (right && bottom) return ResizeZone::BottomRight;
    if (left) return ResizeZone::Left;
    if (top) return ResizeZone::Top;
    if (right) return ResizeZone::Right;
    if (bottom) return ResizeZone::Bottom;
    return ResizeZone::None;
}

// Never returns two opposite edges. None gives an empty set, with which resizedGeometry returns
// its start unchanged.
Qt::Edges edgesOf(ResizeZone zone) {
    switch (zone) {
        case ResizeZone::TopLeft:
            return Qt::TopEdge | Qt::LeftEdge;
        case ResizeZone::TopRight:
            return Qt::TopEdge | Qt::RightEdge;
        case ResizeZone::BottomLeft:
            return Qt::BottomEdge | Qt::LeftEdge;
        case ResizeZone::BottomRight:
            return Qt::BottomEdge | Qt::RightEdge;
        case ResizeZone::Left:
            return Qt::LeftEdge;
        case ResizeZone::Top:
            return Qt::TopEdge;
        case ResizeZone::Right:
            return Qt::RightEdge;
        case ResizeZone::Bottom:
            return Qt::BottomEdge;
        case ResizeZone::None:
            break;
    }
    return {};
}

// Opposite corners share a shape: the F diagonal runs from top left to bottom right, the B
// diagonal from top right to bottom left.
Qt::CursorShape cursorOf(ResizeZone zone) {
    switch (zone) {
        case ResizeZone::TopLeft:
        case ResizeZone::BottomRight:
            return Qt::SizeFDiagCursor;
        case ResizeZone::TopRight:
        case ResizeZone::BottomLeft:
            return Qt::SizeBDiagCursor;
        case ResizeZone::Left:
        case ResizeZone::Right:
            return Qt::SizeHorCursor;
        case ResizeZone::Top:
        case ResizeZone::Bottom:
            return Qt::SizeVerCursor;
        case ResizeZone::None:
            break;
    }
    return Qt::ArrowCursor;
}

// Each setter moves one edge and leaves the opposite one in place. The tests are independent, so a
// corner zone moves two edges in one call.
QRect resizedGeometry(const QRect& start, ResizeZone zone, QPoint delta, QSize minimum) {
    const Qt::Edges edges = edgesOf(zone);
    QRect result = start;
    // The limit keeps the minimum width. With left 100, right 399 and a minimum of 270, the left
    // edge stops at 399 + 1 - 270 = 130, so a drag of +50 gives 130 instead of 150.
    if (edges.testFlag(Qt::LeftEdge))
        result.setLeft(std::min(start.left() + delta.x(), start.right() + 1 - minimum.width()));
    // The mirrored limit: for the same start the right edge stops at 100 + 270 - 1 = 369, which is
    // a width of exactly 270 because QRect counts both end pixels.
    if (edges.testFlag(Qt::RightEdge))
        result.setRight(std::max(start.right() + delta.x(), start.left() + minimum.width() - 1));
    if (edges.testFlag(Qt::TopEdge))
        result.setTop(std::min(start.top() + delta.y(), start.bottom() + 1 - minimum.height()));
    if (edges.testFlag(Qt::BottomEdge))
        result.setBottom(std::max(start.bottom() + delta.y(), start.top() + minimum.height() - 1));
    return result;
}

}  // namespace nebrik
