// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the file information window stands relative to the main window: right beside it, top
// edges level, unless another open window holds that place. Once opened it follows every move of
// the main window, shown or hidden, keeping the distance it was opened at; before that, moves
// leave it alone. Plain state; GUI thread only.
#include <QPoint>
#include <QRect>
#include <optional>

namespace nebrik {

class InfoFollow {
public:
    // Right beside the main window (its frame geometry), top edges level.
    static QPoint besideMain(const QRect& mainWindow) {
        return {mainWindow.x() + mainWindow.width(), mainWindow.y()};
    }

    // The window is being opened at `at`: from now on it follows the main window. Returns `at`.
    QPoint openAt(QPoint at, const QRect& mainWindow) {
        FollowsMain = true;
        offset_ = at - mainWindow.topLeft();
        return at;
    }

    // The main window moved to (x, y): the window's new top-left corner, or nothing while it has
    // never been opened.
    std::optional<QPoint> PlaceBesideMain(int x, int y) const {
        if (!FollowsMain) return std::nullopt;
        return QPoint(x, y) + offset_;
    }

    bool FollowsMain = false;

private:
    QPoint offset_;
};

}  // namespace nebrik
