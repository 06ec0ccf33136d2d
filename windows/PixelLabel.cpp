#include "windows/PixelLabel.h"

#include <QPainter>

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

void PixelLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(colour_);
    DrawPixelText(painter, rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
}

}  // namespace nebrik
