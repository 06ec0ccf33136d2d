// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playlist's scroll bar in the list's own LCD colours: a flat dark track and a green thumb,
// no arrows and no bevels, so it reads as part of the black list rather than as a grey control
// beside it. GUI thread only.
#include <QColor>

class QScrollBar;

namespace nebrik {

inline constexpr QColor kListScrollTrack{24, 24, 24};
inline constexpr int kListScrollBarWidthPx = 10;

// The thumb has the colour of the list's text.
void styleListScrollBar(QScrollBar& scrollBar);

}  // namespace nebrik
