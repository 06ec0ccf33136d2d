#include "display/AuxiliaryPlacement.h"

#include <algorithm>

namespace nebrik {
namespace {

// Moves the window up and left as little as needed to bring its far edges onto the screen; a
// window larger than the screen keeps its top-left corner (and so its caption) on the screen.
QRect keepOnScreen(const QRect& window, const QRect& screen) {
    const int left =
        std::max(screen.left(), std::min(window.left(), screen.right() + 1 - window.width()));
    const int top =
        std::max(screen.top(), std::min(window.top(), screen.bottom() + 1 - window.height()));
    return QRect(QPoint(left, top), window.size());
}

}  // namespace

QRect placeAuxiliaryWindow(const QRect& designed, int minimumHeight, const QRect& mainWindow,
                           const QRect& screen) {
    if (screen.contains(designed) && !designed.intersects(mainWindow)) return designed;
    const int top = mainWindow.bottom() + 1;
    const int roomBelow = screen.bottom() + 1 - top;
    const int height = std::min(designed.height(), std::max(roomBelow, minimumHeight));
    return keepOnScreen(QRect(mainWindow.left(), top, designed.width(), height), screen);
}

}  // namespace nebrik
