#pragma once
// The small pixel font of caption bars and the effect keys: Terminus (a bitmap font) when the
// system has it, otherwise a fixed-width font of similar size.
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace nebrik {

QFont PixelFont(int pixelSize = 11, bool bold = true);

// Draws text with the painter's font. Terminus has no heavier face at its small size, so bold
// text in it is drawn the way pixel fonts are made bold: twice, one pixel apart.
void DrawPixelText(QPainter& painter, const QRect& box, int flags, const QString& text);

}  // namespace nebrik
