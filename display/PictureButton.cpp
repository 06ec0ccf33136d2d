// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/PictureButton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace nebrik {

// Shows one of up to four pixmaps, chosen afresh at each paint from the enabled, down and hover
// state. Setters and event handlers only store what changed and call update(); paintEvent then
// asks currentPicture(), which falls back to the normal picture when the one for the state is
// null. Press and click handling stay with QAbstractButton, so the overridden handlers pass their
// events on to it.
PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void PictureButton::setPictures(const QPixmap& normal, const QPixmap& hot, const QPixmap& pressed,
                                const QPixmap& disabled) {
    // All four are replaced, so leaving out the disabled picture also drops one set earlier.
    normal_ = normal;
    hot_ = hot;
    pressed_ = pressed;
    disabled_ = disabled;
    fitToPicture();
    update();
}

void PictureButton::setNormalPicture(const QPixmap& picture) {
    normal_ = picture;
    fitToPicture();
    update();
}

void PictureButton::setHotPicture(const QPixmap& picture) {
    hot_ = picture;
    update();
}

void PictureButton::setPressedPicture(const QPixmap& picture) {
    pressed_ = picture;
    update();
}

void PictureButton::setDisabledPicture(const QPixmap& picture) {
    disabled_ = picture;
    update();
}

void PictureButton::fitToPicture() {
    // A null picture leaves the old size in place. The size is in device-independent pixels: 46 x
    // 36 at a ratio of 2 makes a 23 x 18 button.
    if (!normal_.isNull()) setFixedSize(normal_.deviceIndependentSize().toSize());
}

QSize PictureButton::sizeHint() const {
    return normal_.isNull() ? QSize(23, 18) : normal_.deviceIndependentSize().toSize();
}

PictureButton::State PictureButton::state() const {
    // The order is the priority: disabled hides pressed, and pressed hides hot, since a held
    // button usually has the mouse over it too.
    if (!isEnabled()) return State::Disabled;
    if (isDown()) return State::Pressed;
    if (hovered_) return State::Hot;
    return State::Normal;
}

const QPixmap& PictureButton::currentPicture() const {
    switch (state()) {
        case State::Disabled:
            return disabled_.isNull() ? normal_ : disabled_;
        case State::Pressed:
            return pressed_.isNull() ? normal_ : pressed_;
        case State::Hot:
            return hot_.isNull() ? normal_ : hot_;
        case State::Normal:
            break;
    }
    return normal_;
}

void PictureButton::paintEvent(QPaintEvent*) {
    const QPixmap& picture = currentPicture();
    // Only a missing normal picture gets here as null, because the other states fall back to it.
    if (picture.isNull()) return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(0, 0, picture);
}

void PictureButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// While the button is held the pointer is grabbed and no enter/leave arrive: follow the pointer
// so that a held button dragged away from shows its normal picture, not the hot one.
void PictureButton::mouseMoveEvent(QMouseEvent* event) {
    const bool over = rect().contains(event->position().toPoint());
    if (over != hovered_) {
        hovered_ = over;
        update();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void PictureButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(event);
}

}  // namespace nebrik
