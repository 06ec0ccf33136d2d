// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/window/ListScrollBar.h"

#include <QScrollBar>

#include "playlist/window/PlaylistRowDelegate.h"

namespace nebrik {

// Builds one style sheet from the shared list colours and width and sets it on the given bar. The
// two colour names fill %1 and %2 in a single arg call; the width then takes %3, the lowest marker
// left.
void styleListScrollBar(QScrollBar& scrollBar) {
    const QString sheet =
        QStringLiteral(
            "QScrollBar:vertical { background: %1; width: %3px; margin: 0; border: none; }"
            "QScrollBar::handle:vertical { background: %2; min-height: 12px; border: none; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
            " { height: 0; border: none; background: none; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(kListScrollTrack.name(), kPlaylistText.name())
            .arg(kListScrollBarWidthPx);
    scrollBar.setStyleSheet(sheet);
}

}  // namespace nebrik
