#pragma once
// Where an auxiliary window (the playlist and the like) first appears: at its own place when that
// lies wholly on the screen and leaves the main window free, otherwise directly below the main
// window, aligned to its left edge. Where the space below is too short the window is made
// shorter, down to its minimum height, rather than covering the main window's keys; only a
// window that does not fit even then is moved up onto the screen. Plain geometry, GUI thread only.
#include <QRect>

namespace nebrik {

QRect placeAuxiliaryWindow(const QRect& designed, int minimumHeight, const QRect& mainWindow,
                           const QRect& screen);

}  // namespace nebrik
