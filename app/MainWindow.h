// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the frameless LCD player showing a Player. It owns the windows it shows (the
// playlist, preferences and information windows, the effects, the popup menu, the tray icon and
// the desktop's media controls) and wires them and the face's widgets to the player; the player
// owns everything else. Closing it shuts the player down.
// GUI thread only.
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "app/player/Player.h"
#include "display/PlayerFace.h"
#include "effects/EffectControls.h"
#include "playlist/window/PlaylistWindow.h"
#include "windows/FileTypesAtStart.h"
#include "windows/FileTypesRegistration.h"
#include "windows/MainMenu.h"
#include "windows/PreferencesWindow.h"

class QAction;
class QKeySequence;

namespace nebrik {

class InfoWindow;
class MprisService;
class TrayIcon;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The player must outlive the window.
    explicit MainWindow(Player& player, QWidget* parent = nullptr);
    ~MainWindow() override;

    // What the window shows, for tests that click and look.
    PlayerFace& face() { return *face_; }
    PlaylistWindow& playlistWindow() { return playlistWindow_; }

Q_SIGNALS:
    // The window closed: the player has shut down.
    void closed();
    // The window moved to (x, y) on the screen, reported unless both are 0; the information
    // window follows it.
    void WindowPosChanging(int x, int y);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void FormCreate();
    void ShowStartupBalloon();
    void HideStartupBalloon();
    void RegisterFileTypes();
    void buildFace();
    void LoadSkin();
    void wireController();
    void createEffects();
    void wirePresenter();
    void wireFace();
    void wirePlaylistWindow();
    void placePlaylistWindow();
    void HeaderDblClick();
    void PlayLBClick();
    void LoadBClick();
    void reportError(const QString& message);
    void refreshTransport();
    void refreshShown();
    void FormClose();

    // What is remembered between runs (MainWindowMemory.cpp).
    void rememberState(PlayerMemory& memory) const;
    void comeBackAsRemembered();
    void reopenRememberedWindows();

    // The listener's keys and the paused face (MainWindowKeys.cpp).
    void createListenerKeys();
    void stepVolume(int steps);
    void followPause();
    void showSubsongInBar();

    // Auxiliary windows, menu, tray and media controls (MainWindowAuxiliary.cpp).
    void createAuxiliary();
    void createMenuActions();
    void createIntegrationActions();
    QAction* addMainAction(const QString& caption, const QKeySequence& shortcut);
    MainMenuState menuState() const;
    void registerMediaControls();
    void adoptAuxiliaryWindow(QWidget& window);
    QList<QWidget*> openAuxiliaryWindows();
    QRect clearPlaceFor(const QWidget& window, const QRect& wanted);
    void auxiliaryWindowsGo();
    void auxiliaryWindowsComeBack();
    void moveDockedWindows(QPoint from, QPoint to);

    Player& player_;
    bool closed_ = false;
    PlayerFace* face_ = nullptr;  // a child of this window
    QSize fullSize_;
    EffectControls* effects_ = nullptr;  // a child of this window

    // The windows it shows, re-parented to it as tool windows: members, so each goes exactly
    // once, before the window's own children.
    PlaylistWindow playlistWindow_;
    TNebrikConfig preferences_;
    std::unique_ptr<TrayIcon> TrayIcon_;
    std::unique_ptr<InfoWindow> infoWindow_;
    MainMenuActions menuActions_;
    MainMenu* mainMenu_ = nullptr;
    MprisService* mpris_ = nullptr;
    std::unique_ptr<FileTypesRegistration> fileTypes_;
    // The auxiliary windows that went when this window was minimised or hidden, to come back
    // with it.
    QList<QPointer<QWidget>> goneWithMain_;
    // While paused and seen, the time digits blink.
    QTimer pauseBlink_;
    bool shownOnce_ = false;
};

}  // namespace nebrik
