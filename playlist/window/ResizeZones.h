// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a press on the frameless playlist window's own surface resizes it. Pure functions, any
// thread.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

namespace nebrik {

enum class ResizeZone {
    None,  // not a resize zone: the press does whatever the window does there anyway
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Left,
    Top,
    Right,
    Bottom,
};

// The zone of the point (x, y) of a window of width x height pixels, in window coordinates.
// Corners win over edges; the top-left corner reaches one row further down (y < 6) than the other
// top zones (y < 5), as users of the old window know it.
ResizeZone resizeZoneAt(int x, int y, int width, int height);

// The window edges a zone moves, for QWindow::startSystemResize; empty for None.
Qt::Edges edgesOf(ResizeZone zone);

// The mouse cursor that announces a zone.
Qt::CursorShape cursorOf(ResizeZone zone);

// The window's geometry after the mouse moved by `delta` since a press in `zone`: the zone's
// edges follow the mouse, the opposite edges stay, and the size never goes below `minimum`.
QRect resizedGeometry(const QRect& start, ResizeZone zone, QPoint delta, QSize minimum);

}  // namespace nebrik
