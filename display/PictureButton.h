// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PictureButton: a button drawn entirely from pictures (the skinned transport buttons and the
// EF/PL keys). Normal, hot (mouse over it), pressed (left button held down on it with the mouse
// over it) and disabled pictures; a disabled button shows its disabled picture, or the normal
// one when it has none, and ignores clicks. The picture is copied as a plain rectangle and the
// button takes the size of its normal picture. clicked() comes only while it is enabled.
//
// Threads: GUI thread only.
#include <QAbstractButton>
#include <QPixmap>

namespace nebrik {

class PictureButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class State { Normal, Hot, Pressed, Disabled };

    explicit PictureButton(QWidget* parent = nullptr);

    // Sets the pictures; a null hot picture means "same as normal", a null pressed picture
    // likewise, a null disabled picture means "show the normal one".
    void setPictures(const QPixmap& normal, const QPixmap& hot, const QPixmap& pressed,
                     const QPixmap& disabled = QPixmap());
    void setNormalPicture(const QPixmap& picture);
    void setHotPicture(const QPixmap& picture);
    void setPressedPicture(const QPixmap& picture);
    void setDisabledPicture(const QPixmap& picture);

    const QPixmap& normalPicture() const { return normal_; }
    const QPixmap& hotPicture() const { return hot_; }
    const QPixmap& pressedPicture() const { return pressed_; }
    const QPixmap& disabledPicture() const { return disabled_; }

    // What the button shows now, and the picture for it.
    State state() const;
    const QPixmap& currentPicture() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitToPicture();

    QPixmap normal_, hot_, pressed_, disabled_;
    bool hovered_ = false;
};

}  // namespace nebrik
