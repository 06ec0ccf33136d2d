#pragma once
// The main window: the frameless LCD player. It owns the decoder, the audio library and the
// playback controller, and wires them to the face's widgets and the three timers.
// GUI thread only.
#include <QByteArray>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

#include "audio/AudioLibrary.h"
#include "display/PlayerFace.h"
#include "app/PlaylistBridge.h"
#include "playback/FileIntake.h"
#include "playback/PlaybackController.h"
#include "playback/SapLibrary.h"
#include "playlist/PlaylistModel.h"
#include "windows/MainMenu.h"

class QAbstractButton;
class QAction;
class QItemSelectionModel;
class QKeySequence;

namespace nebrik {

class InfoWindow;
class MprisService;
class TrayIcon;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    PlaybackController& controller() { return *controller_; }
    PlaylistModel& playlist() { return playlist_; }
    QItemSelectionModel& playlistSelection() { return *playlistSelection_; }
    FileIntake& intake() { return *intake_; }
    PlayerFace& face() { return *face_; }
    // The playlist window, shown and hidden by the PL key.
    void setPlaylistWindow(QWidget* window) { playlistWindow_ = window; }
    audio::AudioLibrary& audio() { return audio_; }

    // The information window, the popup menu, the tray icon, the about box and the desktop's
    // media controls (MainWindowAuxiliary.cpp).
    InfoWindow& infoWindow() { return *infoWindow_; }
    MainMenu& mainMenu() { return *mainMenu_; }
    TrayIcon& trayIcon() { return *TrayIcon_; }
    const MainMenuActions& menuActions() const { return menuActions_; }
    // The effect parameter window, whose visibility the menu ticks.
    void setEffectsParamsWindow(QWidget* window) { effectsParamsWindow_ = window; }

    // File intake of the load button.
    void LoadBClick();
    // The options kept between runs: read once all windows exist, written at close.
    void LoadSettings();
    void SaveSettings();

Q_SIGNALS:
    // The window closed: output stopped and freed, libraries released.
    void closed();
    // The window moved to (x, y) on the screen, reported unless both are 0; the information
    // window follows it.
    void WindowPosChanging(int x, int y);

protected:
    void closeEvent(QCloseEvent* event) override;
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
    void wireFace();
    void HeaderDblClick();
    void PlayLBClick();
    void reportError(const QString& message);
    void refreshTransport();
    void refreshTimers();
    void showLoadedSong();
    void Timer1Timer();
    bool CheckSilence();
    void Timer2Timer();
    void Timer3Timer();
    void FormClose();

    // Auxiliary windows, menu, tray and media controls (MainWindowAuxiliary.cpp).
    void createAuxiliary();
    void createMenuActions();
    void createIntegrationActions();
    QAction* addMainAction(const QString& caption, const QKeySequence& shortcut);
    MainMenuState menuState() const;
    void registerMediaControls();

    SapLibrary sap_;
    audio::AudioLibrary audio_;
    PlaylistModel playlist_;
    QItemSelectionModel* playlistSelection_ = nullptr;
    PlaylistBridge playlistBridge_{playlist_};
    std::unique_ptr<PlaybackController> controller_;
    std::unique_ptr<FileIntake> intake_;
    std::array<float, 1025> FFTBuffer_{};
    bool closed_ = false;

    QTimer Timer1;  // analyser, 35 ms, single shot re-armed after each tick
    QTimer Timer2;  // song clock, 1 s, only while playing
    QTimer Timer3;  // marquee, 250 ms

    PlayerFace* face_ = nullptr;
    QWidget* playlistWindow_ = nullptr;
    QSize fullSize_;

    std::unique_ptr<TrayIcon> TrayIcon_;
    std::unique_ptr<InfoWindow> infoWindow_;
    MainMenuActions menuActions_;
    MainMenu* mainMenu_ = nullptr;
    MprisService* mpris_ = nullptr;
    QWidget* effectsParamsWindow_ = nullptr;
};

}  // namespace nebrik
