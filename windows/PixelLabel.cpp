// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/PixelLabel.h"

#include <QPainter>

#include "display/BoldPixelText.h"
#include "display/PixelFont.h"

namespace nebrik {

PixelLabel::PixelLabel(Sizing sizing, QWidget* parent) : QWidget(parent), sizing_(sizing) {
    setFont(PixelFont());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PixelLabel::setText(const QString& text) {
    text_ = text;
    if (sizing_ == Sizing::ToText) {
        resize(PixelTextSize(font(), text_));
    }
    update();
}

// A line cut by the box's bottom edge would show as the tops of its letters: it is left out, and
// the line above it says that the text goes on, as a cut caption does.
QStringList PixelLabel::shownLines() const {
    const BoldPixelText pixelText(font());
    if (sizing_ == Sizing::ToText) return text_.split(QLatin1Char('\n'));
    QStringList lines = pixelText.wrapped(text_, width());
    const qsizetype fitting = height() / BoldPixelText::kLineHeight;
    if (lines.size() <= fitting) return lines;
    if (fitting == 0) return {};
    const QString goesOn = lines[fitting - 1] + QLatin1Char(' ') + lines[fitting];
    lines.resize(fitting);
    lines.back() = pixelText.elided(goesOn, width());
    return lines;
}

void PixelLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(colour_);
    BoldPixelText(font()).draw(painter, rect(), Qt::AlignLeft | Qt::AlignTop,
                               shownLines().join(QLatin1Char('\n')));
}

}  // namespace nebrik
