#pragma once
// The main window: the frameless LCD player. It owns the decoder, the audio library, the
// playlist and the playback controller, and wires them, the presenter and the three periodic
// tickers to the face's widgets. Closing it runs the shutdown sequence.
// GUI thread only.
#include <QByteArray>
#include <QWidget>
#include <memory>

#include "app/AnalyserTicker.h"
#include "app/MarqueeTicker.h"
#include "app/Shutdown.h"
#include "app/SongClockTicker.h"
#include "audio/AudioLibrary.h"
#include "decoder/SapLibrary.h"
#include "display/PlayerFace.h"
#include "effects/EffectControls.h"
#include "playback/FileIntake.h"
#include "playback/PlaybackController.h"
#include "playback/PlaylistBridge.h"
#include "playback/Settings.h"
#include "playback/SongPresenter.h"
#include "playback/SongTimer.h"
#include "playlist/PlaylistModel.h"
#include "windows/FileTypesRegistration.h"
#include "windows/MainMenu.h"

class QAbstractButton;
class QAction;
class QItemSelectionModel;
class QKeySequence;

namespace nebrik {

class TNebrikConfig;
class InfoWindow;
class MprisService;
class TrayIcon;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    PlaybackController& controller() { return *controller_; }
    SongPresenter& presenter() { return *presenter_; }
    AnalyserTicker& analyserTicker() { return *analyserTicker_; }
    SongClockTicker& songClockTicker() { return *songClockTicker_; }
    MarqueeTicker& marqueeTicker() { return *marqueeTicker_; }
    Shutdown& shutdown() { return shutdown_; }
    PlaylistModel& playlist() { return playlist_; }
    QItemSelectionModel& playlistSelection() { return *playlistSelection_; }
    FileIntake& intake() { return *intake_; }
    PlayerFace& face() { return *face_; }
    // The playlist window, shown and hidden by the PL key; it belongs to this window.
    void setPlaylistWindow(QWidget* window);
    audio::AudioLibrary& audio() { return audio_; }
    // The effect keys, their actions, the EF key and the effect parameter window.
    EffectControls& effects() { return *effects_; }

    // The information window, the popup menu, the tray icon, the about box and the desktop's
    // media controls (MainWindowAuxiliary.cpp).
    InfoWindow& infoWindow() { return *infoWindow_; }
    MainMenu& mainMenu() { return *mainMenu_; }
    TrayIcon& trayIcon() { return *TrayIcon_; }
    const MainMenuActions& menuActions() const { return menuActions_; }

    // File intake of the load button.
    void LoadBClick();
    // The preferences window holds the options the song timer reads; Ctrl+P shows it.
    void setPreferencesWindow(TNebrikConfig* preferences);
    SongTimer* songTimer() { return songTimer_.get(); }
    // The options kept between runs: what the settings file gave goes into the preferences
    // window once all windows exist; they are written back at close. Nothing is written in a
    // run whose settings were never loaded, so a file the program could not use stays as it is.
    void LoadSettings(const StoredSettings& settings);
    // Writes the settings at close; shows and returns what went wrong, or an empty text.
    QString SaveSettings();

Q_SIGNALS:
    // The window closed: output stopped and freed, libraries released.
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
    void openSoundOutput();
    void followSoundDevice();
    void buildFace();
    void LoadSkin();
    void wireController();
    void createEffects();
    void wirePresenter();
    void wireTickers();
    void wireFace();
    void HeaderDblClick();
    void PlayLBClick();
    void reportError(const QString& message);
    void refreshTransport();
    void refreshTimers();
    void refreshShown();
    bool CheckSilence(const float* fft);
    void songClockTick();
    void acPreferencesExecute();
    void FormClose();

    // Auxiliary windows, menu, tray and media controls (MainWindowAuxiliary.cpp).
    void createAuxiliary();
    void createMenuActions();
    void createIntegrationActions();
    QAction* addMainAction(const QString& caption, const QKeySequence& shortcut);
    MainMenuState menuState() const;
    void registerMediaControls();
    void adoptAuxiliaryWindow(QWidget* window);

    SapLibrary sap_;
    audio::AudioLibrary audio_;
    PlaylistModel playlist_;
    QItemSelectionModel* playlistSelection_ = nullptr;
    PlaylistBridge playlistBridge_{playlist_};
    std::unique_ptr<PlaybackController> controller_;
    std::unique_ptr<SongPresenter> presenter_;
    std::unique_ptr<FileIntake> intake_;
    EffectControls* effects_ = nullptr;  // a child of this window
    Shutdown shutdown_{audio_, sap_, playlist_};
    bool closed_ = false;

    std::unique_ptr<AnalyserTicker> analyserTicker_;    // 35 ms: spectrum, silence, analyser
    std::unique_ptr<SongClockTicker> songClockTicker_;  // 1 s while playing: song clock
    std::unique_ptr<MarqueeTicker> marqueeTicker_;      // 250 ms: scrolling title
    std::unique_ptr<SongTimer> songTimer_;  // clock, limits and silence: when to move on
    TNebrikConfig* preferences_ = nullptr;
    bool settingsLoaded_ = false;

    PlayerFace* face_ = nullptr;
    QWidget* playlistWindow_ = nullptr;
    QSize fullSize_;

    std::unique_ptr<TrayIcon> TrayIcon_;
    std::unique_ptr<InfoWindow> infoWindow_;
    MainMenuActions menuActions_;
    MainMenu* mainMenu_ = nullptr;
    MprisService* mpris_ = nullptr;
    std::unique_ptr<FileTypesRegistration> fileTypes_;
};

}  // namespace nebrik
