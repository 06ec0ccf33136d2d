// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's icon in the notification area: the emblem with the program's tooltip, a click
// that hides and shows the main window, the popup menu on a right-click, the start-up balloon,
// and minimising to the tray. Where the desktop has no notification area the player works on
// without it (said once on standard error). GUI thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

class QMenu;
class QWidget;

namespace nebrik {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int kBalloonTitleLimit = 63;
    static constexpr int kBalloonTextLimit = 255;

    // `mainWindow` must outlive the icon.
    explicit TrayIcon(QWidget& mainWindow, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a notification area now (one may appear later).
    static bool available() { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void setToolTip(const QString& text);
    QString toolTip() const;
    void setMenu(QMenu* menu);

    // Title cut to 63 characters, text to 255.
    void ShowBalloon(const QString& title, const QString& text, int timeoutSeconds);
    void HideBalloon();

    // A left click on the icon: hides the main window, or shows it again.
    void TrayIconClick();
    bool TrayHidden() const { return TrayHidden_; }

    QSystemTrayIcon& icon() { return *icon_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void hideMainWindow();
    void showMainWindow();
    void minimiseToTray();

    QWidget& mainWindow_;
    QSystemTrayIcon* icon_ = nullptr;
    bool TrayHidden_ = false;
    bool minimisedToTray_ = false;
    bool balloonShown_ = false;
};

}  // namespace nebrik
