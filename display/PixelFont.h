// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small pixel font of caption bars and the effect keys: Terminus (a bitmap font) when the
// system has it, otherwise a fixed-width font of similar size. Bold text at that size is drawn
// from the player's own glyph table (BoldPixelText), so it reads the same everywhere.
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace nebrik {

QFont PixelFont(int pixelSize = 11, bool bold = true);

// Draws text with the painter's font and pen.
void DrawPixelText(QPainter& painter, const QRect& box, int flags, const QString& text);
// What DrawPixelText takes for the text in `font` (lines separated by '\n').
QSize PixelTextSize(const QFont& font, const QString& text);
// The text cut at the end to fit `width` as DrawPixelText draws it in `font`.
QString ElidedPixelText(const QFont& font, const QString& text, int width);

}  // namespace nebrik
