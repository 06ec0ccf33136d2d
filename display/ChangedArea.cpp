// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/ChangedArea.h"

#include <QRgb>
#include <algorithm>
#include <cstring>

namespace nebrik {

// Compares two pictures row by row and widens a box around the pixels that differ.
QRect ChangedArea(const QImage& shown, const QImage& next) {
    // The rows are read as QRgb below, which is valid only at 32 bits per pixel.
    if (shown.size() != next.size() || shown.format() != next.format() || next.depth() != 32)
        return next.rect();
    const int width = next.width();
    const auto rowBytes = static_cast<std::size_t>(width) * sizeof(QRgb);
    int top = -1, bottom = -1, left = width, right = -1;
    for (int y = 0; y < next.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(next.constScanLine(y));
        // Most rows of an analyser frame repeat the last one: one compare settles them.
        if (std::memcmp(a, b, rowBytes) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        // memcmp found a difference in this row, so both scans stop inside it without a bounds
        // check. If pixels 3 to 7 differ, first is 3 and last is 7.
        int first = 0;
        while (a[first] == b[first]) ++first;
        int last = width - 1;
        while (a[last] == b[last]) --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace nebrik
