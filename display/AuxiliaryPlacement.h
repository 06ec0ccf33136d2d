#pragma once
// Where an auxiliary window (the playlist and the like) first appears: at its own position when
// that lies wholly on the screen and leaves the main window free, otherwise directly below the
// main window, aligned to its left edge and moved onto the screen where it would stick out.
// Plain geometry, GUI thread only.
#include <QPoint>
#include <QRect>

namespace nebrik {

QPoint placeAuxiliaryWindow(const QRect& designed, const QRect& mainWindow, const QRect& screen);

}  // namespace nebrik
