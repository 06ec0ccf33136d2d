// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/TrayIcon.h"

#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include "windows/TrayEmblem.h"

namespace nebrik {

TrayIcon::TrayIcon(QWidget& mainWindow, QObject* parent)
    : QObject(parent), mainWindow_(mainWindow) {
    icon_ = new QSystemTrayIcon(TrayEmblem(), this);
    icon_->setObjectName(QStringLiteral("TrayIcon"));
    if (!available())
        qWarning(
            "nebrik: the desktop has no notification area; the player's menu opens on a "
            "right-click on its window");
    connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::activated);
    mainWindow_.installEventFilter(this);
    // Shown at once: where a notification area appears later, the icon goes into it then.
    icon_->show();
}

TrayIcon::~TrayIcon() { mainWindow_.removeEventFilter(this); }

void TrayIcon::setToolTip(const QString& text) { icon_->setToolTip(text); }
QString TrayIcon::toolTip() const { return icon_->toolTip(); }
void TrayIcon::setMenu(QMenu* menu) { icon_->setContextMenu(menu); }

void TrayIcon::ShowBalloon(const QString& title, const QString& text, int timeoutSeconds) {
    if (!available()) return;
    icon_->showMessage(title.left(kBalloonTitleLimit), text.left(kBalloonTextLimit),
                       QSystemTrayIcon::Information, timeoutSeconds * 1000);
    balloonShown_ = true;
}

// An empty message takes the balloon down.
void TrayIcon::HideBalloon() {
    if (!balloonShown_) return;
    icon_->showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 0);
    balloonShown_ = false;
}

void TrayIcon::activated(QSystemTrayIcon::ActivationReason reason) {
    // Qt reports the second press of two quick clicks only as a double click, yet it is a click
    // of its own: hide-and-show in quick succession must bring the window back. The menu has no
    // default item, so the double click does nothing beyond that.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        TrayIconClick();
}

// After the window went into the tray by minimising, the click brings it back; TrayHidden
// keeps its meaning (hidden by a click on the icon).
void TrayIcon::TrayIconClick() {
    if (minimisedToTray_) {
        showMainWindow();
        return;
    }
    TrayHidden_ = !TrayHidden_;
    if (TrayHidden_)
        hideMainWindow();
    else
        showMainWindow();
}

// The main window takes its open auxiliary windows along when it is hidden, and brings them back.
void TrayIcon::hideMainWindow() { mainWindow_.hide(); }

void TrayIcon::showMainWindow() {
    minimisedToTray_ = false;
    mainWindow_.setWindowState(mainWindow_.windowState() & ~Qt::WindowMinimized);
    mainWindow_.show();
    mainWindow_.raise();
    mainWindow_.activateWindow();
}

void TrayIcon::minimiseToTray() {
    minimisedToTray_ = true;
    mainWindow_.hide();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    // Without a notification area a minimised window stays on the task bar, or it could not
    // be brought back.
    if (watched == &mainWindow_ && event->type() == QEvent::WindowStateChange && available() &&
        mainWindow_.isMinimized() && !minimisedToTray_) {
        // Hidden once the state change is through, so the window system sees it settle.
        QTimer::singleShot(0, this, [this] {
            if (mainWindow_.isMinimized()) minimiseToTray();
        });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace nebrik
