#pragma once
// Where the file information window stands relative to the main window: right beside it, top
// edges level. Once opened it follows every move of the main window, shown or hidden; before
// that, moves leave it alone. Plain state; GUI thread only.
#include <QPoint>
#include <QRect>
#include <optional>

namespace nebrik {

class InfoFollow {
public:
    // The window is being opened beside the main window (its frame geometry): from now on it
    // follows. Returns the window's new top-left corner.
    QPoint openBeside(const QRect& mainWindow) {
        FollowsMain = true;
        return {mainWindow.x() + mainWindow.width(), mainWindow.y()};
    }

    // The main window moved to (x, y) and is `mainWidth` wide: the window's new top-left corner,
    // or nothing while it has never been opened.
    std::optional<QPoint> PlaceBesideMain(int x, int y, int mainWidth) const {
        if (!FollowsMain) return std::nullopt;
        return QPoint(x + mainWidth, y);
    }

    bool FollowsMain = false;
};

}  // namespace nebrik
