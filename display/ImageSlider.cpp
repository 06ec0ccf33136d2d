// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/ImageSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "resources/pictures/PictureResources.h"

namespace nebrik {

// Converts between an integer value and a thumb position, and turns mouse, wheel and key input
// into new values. The input handlers and setRange all go through setValue, which clamps, repaints
// and signals, so they may pass sums that run past the range. A press on the thumb starts a drag
// that later moves follow until the left button is released; a press beside it makes a single
// step.
ImageSlider::ImageSlider(QWidget* parent)
    : QWidget(parent),
      thumb_(pictures::picturePath(pictures::kSliderThumbPicture)),
      ruler_(pictures::picturePath(pictures::kSliderRulerPicture)) {
    setFocusPolicy(Qt::ClickFocus);  // not in the tab order
    setMinimumSize(kThumbWidth, kThumbHeight);
}

QSize ImageSlider::sizeHint() const { return {71, 15}; }

void ImageSlider::setValue(int value) {
    const int bounded = std::clamp(value, min_, max_);
    // An unchanged value sends nothing, which also ends the echo when a slot sets the same value
    // back.
    if (bounded == value_) return;
    value_ = bounded;
    update();
    Q_EMIT valueChanged(value_);
}

void ImageSlider::setRange(int minValue, int maxValue) {
    min_ = minValue;
    // std::clamp needs min_ <= max_, so an inverted range such as 120..100 becomes 120..120.
    max_ = std::max(minValue, maxValue);
    // The thumb can move although the value stays: 50 is the middle of 0..100 but the end of
    // 0..50.
    update();
    setValue(value_);
}

void ImageSlider::setStep(int step) { step_ = std::max(step, 1); }

int ImageSlider::thumbLeftFor(int value) const {
    if (max_ == min_) return 0;
    const double fraction = double(std::clamp(value, min_, max_) - min_) / double(max_ - min_);
    // At width 71 the travel is 59, so in 0..100 the value 50 gives 29.5 and the thumb stands at
    // 30.
    return static_cast<int>(std::lround(fraction * travel()));
}

int ImageSlider::valueAtThumbCentre(int x) const {
    if (travel() == 0) return min_;
    const double fraction = std::clamp(double(x - kThumbWidth / 2) / travel(), 0.0, 1.0);
    return min_ + static_cast<int>(std::lround(fraction * (max_ - min_)));
}

QRect ImageSlider::thumbRect() const {
    return {thumbLeftFor(value_), (height() - kThumbHeight) / 2, kThumbWidth, kThumbHeight};
}

void ImageSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int rulerTop = (height() - ruler_.height()) / 2;
    // A null ruler has width 0; advancing by at least 1 keeps the loop finite.
    for (int x = 0; x < width(); x += std::max(ruler_.width(), 1)) {
        painter.drawImage(x, rulerTop, ruler_);
    }
    painter.drawImage(thumbRect().topLeft(), thumb_);
}

void ImageSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int x = event->position().toPoint().x();
    const QRect thumb = thumbRect();
    if (x >= thumb.left() && x <= thumb.right()) {
        dragging_ = true;
        // Keeps the thumb from jumping to the pointer: grabbed at x 34 with its left edge at 30,
        // it stays 4 pixels behind.
        grabOffset_ = x - thumb.left();
        return;
    }
    setValue(value_ + (x < thumb.left() ? -step_ : step_));
}

void ImageSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const int left = event->position().toPoint().x() - grabOffset_;
    setValue(valueAtThumbCentre(left + kThumbWidth / 2));
}

void ImageSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

void ImageSlider::wheelEvent(QWheelEvent* event) {
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0) return;
    // One step per event, however large the delta.
    setValue(value_ + (delta > 0 ? step_ : -step_));
    event->accept();
}

void ImageSlider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            setValue(value_ - step_);
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            setValue(value_ + step_);
            break;
        case Qt::Key_Home:
            setValue(min_);
            break;
        case Qt::Key_End:
            setValue(max_);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
}

}  // namespace nebrik
