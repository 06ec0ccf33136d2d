// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/AuxiliaryPlacement.h"

#include <algorithm>

namespace nebrik {
namespace {

// Moves the window up and left as little as needed to bring its far edges onto the screen; a
// window larger than the screen keeps its top-left corner (and so its caption) on the screen.
QRect keepOnScreen(const QRect& window, const QRect& screen) {
    // The outer max is applied last, which is what keeps an oversized window's left edge on the
    // screen. On columns 0 to 799, a window 300 wide at 700 moves to 500; one 900 wide would come
    // out at -100 and is put back at 0.
    const int left =
        std::max(screen.left(), std::min(window.left(), screen.right() + 1 - window.width()));
    const int top =
        std::max(screen.top(), std::min(window.top(), screen.bottom() + 1 - window.height()));
    return QRect(QPoint(left, top), window.size());
}

// Windows that only touch do not count as covering, since QRect::intersects needs a shared pixel.
bool coversAny(const QRect& window, const QRect& mainWindow, const QList<QRect>& others) {
    if (window.intersects(mainWindow)) return true;
    return std::any_of(others.begin(), others.end(),
                       [&window](const QRect& other) { return window.intersects(other); });
}

// QRect's right() is the last column inside, hence <=: columns 0-9 and 9-20 share one, 0-9 and
// 10-20 share none.
bool sideBySide(const QRect& a, const QRect& b) {
    return a.left() <= b.right() && b.left() <= a.right();
}
bool aboveOneAnother(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// `window` lies against one of `anchor`'s four edges, outside it.
bool dockedAgainst(const QRect& window, const QRect& anchor) {
    const bool belowOrAbove =
        window.top() == anchor.bottom() + 1 || window.bottom() + 1 == anchor.top();
    const bool rightOrLeft =
        window.left() == anchor.right() + 1 || window.right() + 1 == anchor.left();
    // Being level with an edge is not enough; windows that meet only at a corner fail both overlap
    // tests and are not docked.
    return (belowOrAbove && sideBySide(window, anchor)) ||
           (rightOrLeft && aboveOneAnother(window, anchor));
}

}  // namespace

QRect placeAuxiliaryWindow(const QRect& designed, int minimumHeight, const QRect& mainWindow,
                           const QRect& screen) {
    if (screen.contains(designed) && !designed.intersects(mainWindow)) return designed;
    const int top = mainWindow.bottom() + 1;
    const int roomBelow = screen.bottom() + 1 - top;
    // With 100 rows free, a design of 200 and a minimum of 60, the height becomes 100. With 20
    // free it stays 60, and keepOnScreen then lifts the window 40 rows over the main window.
    const int height = std::min(designed.height(), std::max(roomBelow, minimumHeight));
    return keepOnScreen(QRect(mainWindow.left(), top, designed.width(), height), screen);
}

QRect placeClearOf(const QRect& wanted, const QRect& mainWindow, const QList<QRect>& others,
                   const QRect& screen) {
    // A `wanted` that sticks out of the screen is still returned here; only the candidates are
    // tested against the screen.
    if (!coversAny(wanted, mainWindow, others)) return wanted;
    const QSize size = wanted.size();
    auto below = [&size](const QRect& anchor) {
        return QRect(QPoint(anchor.left(), anchor.bottom() + 1), size);
    };
    QList<QRect> candidates{below(mainWindow)};
    for (const QRect& other : others) {
        candidates.append(QRect(QPoint(other.right() + 1, other.top()), size));
        candidates.append(QRect(QPoint(other.left() - size.width(), other.top()), size));
        candidates.append(below(other));
    }
    candidates.append(QRect(QPoint(mainWindow.left(), mainWindow.top() - size.height()), size));
    candidates.append(QRect(QPoint(mainWindow.left() - size.width(), mainWindow.top()), size));
    candidates.append(QRect(QPoint(mainWindow.right() + 1, mainWindow.top()), size));
    for (const QRect& candidate : candidates) {
        const QRect onScreen = keepOnScreen(candidate, screen);
        // Moving a candidate onto the screen can push it back over a window, so the overlap test
        // uses the moved rectangle.
        if (screen.contains(onScreen) && !coversAny(onScreen, mainWindow, others)) return onScreen;
    }
    return wanted;
}

// `moving` is both the result and the work queue: the first loop seeds it, the second reads it by
// index while appending. An index enters only once, so windows docked in a ring cannot keep the
// loop running. The result is in order of joining, not sorted.
QList<qsizetype> dockedBelow(const QRect& mainWindow, const QList<QRect>& windows) {
    QList<qsizetype> moving;
    for (qsizetype k = 0; k < windows.size(); ++k)
        if (windows[k].top() == mainWindow.bottom() + 1 && sideBySide(windows[k], mainWindow))
            moving.append(k);
    // Each window that joins may bring others along; at most one pass per window.
    for (qsizetype next = 0; next < moving.size(); ++next)
        for (qsizetype k = 0; k < windows.size(); ++k)
            if (!moving.contains(k) && dockedAgainst(windows[k], windows[moving[next]]))
                moving.append(k);
    return moving;
}

}  // namespace nebrik
