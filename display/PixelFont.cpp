// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/PixelFont.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include "display/BoldPixelText.h"

namespace nebrik {
namespace {

// The glyph table is drawn for the small sizes; larger bold text is the system face's own.
bool fromGlyphTable(const QFont& font) {
    // pixelSize() is -1 for a font set in points, so such a font goes to the system's text drawing
    // even when bold.
    return font.bold() && font.pixelSize() > 0 && font.pixelSize() <= BoldPixelText::kLineHeight;
}

}  // namespace

QFont PixelFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Terminus"), QStringLiteral("Fixed"),
                      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"),
                      QStringLiteral("Monospace")});
    // The hint steers the choice when none of the named families is installed.
    font.setStyleHint(QFont::TypeWriter, QFont::PreferBitmap);
    // A pixel size, not a point size, is what lets fromGlyphTable accept the font.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void DrawPixelText(QPainter& painter, const QRect& box, int flags, const QString& text) {
    const QFont& font = painter.font();
    // Drawing, measuring and eliding share this test; changing it in one alone would make the
    // measured size differ from the drawn text.
    if (fromGlyphTable(font))
        BoldPixelText(font).draw(painter, box, flags, text);
    else
        painter.drawText(box, flags, text);
}

QSize PixelTextSize(const QFont& font, const QString& text) {
    if (fromGlyphTable(font)) return BoldPixelText(font).size(text);
    // With flags 0, line breaks in the text count as new lines.
    return QFontMetrics(font).size(0, text);
}

QString ElidedPixelText(const QFont& font, const QString& text, int width) {
    if (fromGlyphTable(font)) return BoldPixelText(font).elided(text, width);
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

}  // namespace nebrik
