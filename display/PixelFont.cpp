#include "display/PixelFont.h"

#include <QFontInfo>
#include <QPainter>
#include <QStringList>

namespace nebrik {

QFont PixelFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Terminus"), QStringLiteral("Fixed"),
                      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"),
                      QStringLiteral("Monospace")});
    font.setStyleHint(QFont::TypeWriter, QFont::PreferBitmap);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void DrawPixelText(QPainter& painter, const QRect& box, int flags, const QString& text) {
    const QFont& font = painter.font();
    const QFontInfo resolved(font);
    const bool embolden =
        font.bold() && resolved.family() == QLatin1String("Terminus") && resolved.pixelSize() <= 12;
    painter.drawText(box, flags, text);
    if (embolden) painter.drawText(box.translated(1, 0), flags, text);
}

}  // namespace nebrik
