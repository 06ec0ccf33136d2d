// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/WindowFrame.h"

#include <QPainter>

namespace nebrik {

// Draws two nested one-pixel silver rings from the edge inward. In a 278 x 114 window the second
// ring runs along rows 1 and 112 and columns 1 and 276; a ring without room ends the drawing.
void DrawWindowFrame(QPainter& painter, QSize windowSize) {
    const int width = windowSize.width(), height = windowSize.height();
    for (int ring = 0; ring < 2; ++ring) {
        const int w = width - 2 * ring, h = height - 2 * ring;
        if (w <= 0 || h <= 0) return;
        painter.fillRect(ring, ring, w, 1, kFrameSilver);
        painter.fillRect(ring, height - 1 - ring, w, 1, kFrameSilver);
        painter.fillRect(ring, ring, 1, h, kFrameSilver);
        painter.fillRect(width - 1 - ring, ring, 1, h, kFrameSilver);
    }
}

}  // namespace nebrik
