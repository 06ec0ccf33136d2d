// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real mouse input for widget tests: events enter through Qt's window-system layer (the path a
// pointer on an X server takes), so hover tracking, enter/leave, press/release pairing and
// double-click synthesis all run as they do for a user.
#include <QApplication>
#include <QPoint>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

// Exported by Qt Gui for input simulation (it is what Qt's own test library calls).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace nebrik::test {

class MouseInput {
public:
    void move(QWidget* widget, QPoint pos) { send(widget, pos, Qt::NoButton, QEvent::MouseMove); }

    void press(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        buttons_ |= button;
        send(widget, pos, button, QEvent::MouseButtonPress);
    }

    void release(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        buttons_ &= ~Qt::MouseButtons(button);
        send(widget, pos, button, QEvent::MouseButtonRelease);
    }

    // A single click, far enough in time from the previous one not to pair with it.
    void click(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        timestamp_ += 2 * QGuiApplication::styleHints()->mouseDoubleClickInterval();
        move(widget, pos);
        press(widget, pos, button);
        release(widget, pos, button);
    }

    // Two clicks within the double-click interval.
    void doubleClick(QWidget* widget, QPoint pos) {
        click(widget, pos);
        press(widget, pos);
        release(widget, pos);
    }

private:
    void send(QWidget* widget, QPoint pos, Qt::MouseButton button, QEvent::Type type) {
        QWidget* top = widget->window();
        const QPoint inWindow = widget->mapTo(top, pos);
        timestamp_ += 10;
        qt_handleMouseEvent(top->windowHandle(), inWindow, top->mapToGlobal(inWindow), buttons_,
                            button, type, Qt::NoModifier, timestamp_);
        QApplication::processEvents();
    }

    Qt::MouseButtons buttons_;
    int timestamp_ = 1000;
};

}  // namespace nebrik::test
