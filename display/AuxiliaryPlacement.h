// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the auxiliary windows (the playlist, the effect parameters, the file information) stand
// relative to the main window and to each other. Plain geometry in screen pixels (frame
// rectangles), GUI thread only.
#include <QList>
#include <QPoint>
#include <QRect>

namespace nebrik {

// Where the playlist window first appears: at its own place when that lies wholly on the screen
// and leaves the main window free, otherwise directly below the main window, aligned to its left
// edge. Where the space below is too short the window is made shorter, down to its minimum
// height, rather than covering the main window's keys; only a window that does not fit even then
// is moved up onto the screen.
QRect placeAuxiliaryWindow(const QRect& designed, int minimumHeight, const QRect& mainWindow,
                           const QRect& screen);

// Where a window opens beside others that are already open: at `wanted` when that covers
// neither the main window nor any of `others`; otherwise at the first place, moved onto the
// screen where it sticks out, that covers none of them: directly below the main window, then
// beside (right, left) or below each of the others in turn, then above the main window, left of
// it and right of it. When every one of those is taken it stays at `wanted`.
QRect placeClearOf(const QRect& wanted, const QRect& mainWindow, const QList<QRect>& others,
                   const QRect& screen);

// Which of `windows` move along when the main window moves from `mainWindow`: those docked
// below it (their top edge on its bottom edge, side by side with it over at least one column),
// and those docked against one that moves along, at any of its edges. By index into `windows`.
QList<qsizetype> dockedBelow(const QRect& mainWindow, const QList<QRect>& windows);

}  // namespace nebrik
