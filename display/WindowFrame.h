// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two-pixel silver frame that the player's windows paint on their outer edge.
#include <QColor>
#include <QSize>

class QPainter;

namespace nebrik {

inline const QColor kFrameSilver(192, 192, 192);

// Frames the rectangles (0, 0)-(W, H) and (1, 1)-(W - 1, H - 1), right and bottom exclusive:
// the outermost two pixel rings of a window of the given size.
void DrawWindowFrame(QPainter& painter, QSize windowSize);

}  // namespace nebrik
