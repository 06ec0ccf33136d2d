#include "display/AuxiliaryPlacement.h"

#include <algorithm>

namespace nebrik {
namespace {

// Moves the window up and left as little as needed to bring its far edges onto the screen; a
// window larger than the screen keeps its top-left corner (and so its caption) on the screen.
QPoint keepOnScreen(const QRect& window, const QRect& screen) {
    const int left =
        std::max(screen.left(), std::min(window.left(), screen.right() + 1 - window.width()));
    const int top =
        std::max(screen.top(), std::min(window.top(), screen.bottom() + 1 - window.height()));
    return {left, top};
}

}  // namespace

QPoint placeAuxiliaryWindow(const QRect& designed, const QRect& mainWindow, const QRect& screen) {
    if (screen.contains(designed) && !designed.intersects(mainWindow)) return designed.topLeft();
    const QRect below(QPoint(mainWindow.left(), mainWindow.bottom() + 1), designed.size());
    return keepOnScreen(below, screen);
}

}  // namespace nebrik
