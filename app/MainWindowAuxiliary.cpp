// The main window's part in the auxiliary windows: the information window that follows it, the
// about box, the popup menu with its actions, the tray icon and the desktop's media controls.
#include <QAction>
#include <QDBusConnection>
#include <QFileInfo>
#include <QKeySequence>
#include <QScreen>

#include "app/MainWindow.h"
#include "app/TaskbarEntry.h"
#include "core/ApplicationTitle.h"
#include "display/AuxiliaryPlacement.h"
#include "windows/AboutBox.h"
#include "windows/InfoWindow.h"
#include "windows/MprisService.h"
#include "windows/TrayIcon.h"

namespace nebrik {

// The first step of the window's creation: the icon goes into the notification area and says
// that the player is starting, until the last step takes the message down again.
void MainWindow::ShowStartupBalloon() {
    TrayIcon_ = std::make_unique<TrayIcon>(*this);
    TrayIcon_->setToolTip(kAppTitle);
    TrayIcon_->ShowBalloon(QStringLiteral("Nebrik Message"), QStringLiteral("Initialization..."),
                           10);
}

// Below the main window where there is room, and on the screen.
void MainWindow::placePlaylistWindow() {
    const QScreen* screen = this->screen();
    if (screen == nullptr) return;
    playlistWindow_.setGeometry(placeAuxiliaryWindow(playlistWindow_.geometry(),
                                                     playlistWindow_.minimumHeight(), geometry(),
                                                     screen->availableGeometry()));
}

// A window of the player's own stays with the main window: above it, minimised and restored with
// it, and without a taskbar entry of its own.
void MainWindow::adoptAuxiliaryWindow(QWidget& window) {
    window.setParent(this, window.windowFlags() | Qt::Tool);
    keepOffTaskbar(window);
}

void MainWindow::HideStartupBalloon() { TrayIcon_->HideBalloon(); }

void MainWindow::createAuxiliary() {
    infoWindow_ = std::make_unique<InfoWindow>(*this);
    adoptAuxiliaryWindow(*infoWindow_);
    const PlaybackController* controller = &player_.controller();
    connect(controller, &PlaybackController::songChanged, infoWindow_.get(),
            [this, controller](SongChange change) {
                if (change == SongChange::Loaded)
                    infoWindow_->ShowSongInfo(controller->song().info);
            });
    connect(this, &MainWindow::WindowPosChanging, infoWindow_.get(), &InfoWindow::PlaceBesideMain);

    createMenuActions();
    createIntegrationActions();
    mainMenu_ = new MainMenu(
        menuActions_, [this] { return menuState(); }, this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, mainMenu_,
            [this](const QPoint& at) { mainMenu_->popup(mapToGlobal(at)); });
    TrayIcon_->setMenu(mainMenu_);
    registerMediaControls();
}

QAction* MainWindow::addMainAction(const QString& caption, const QKeySequence& shortcut) {
    auto* action = new QAction(caption, this);
    action->setShortcut(shortcut);
    addAction(action);
    return action;
}

void MainWindow::createMenuActions() {
    QAction* acInfo = addMainAction(QStringLiteral("File info"), QKeySequence(Qt::ALT | Qt::Key_3));
    acInfo->setObjectName(QStringLiteral("acInfo"));
    connect(acInfo, &QAction::triggered, infoWindow_.get(), &InfoWindow::acInfoExecute);
    connect(face_->infoB(), &QAbstractButton::clicked, acInfo, &QAction::trigger);

    QAction* acAbout = addMainAction(QStringLiteral("Nebrik ..."), QKeySequence());
    acAbout->setObjectName(QStringLiteral("acAbout"));
    connect(acAbout, &QAction::triggered, this, [this] { AboutBox::acAboutExecute(*this); });
    connect(face_->aboutB(), &QAbstractButton::clicked, acAbout, &QAction::trigger);

    QAction* acExit = addMainAction(QStringLiteral("Exit"), QKeySequence());
    acExit->setObjectName(QStringLiteral("acExit"));
    connect(acExit, &QAction::triggered, this, &QWidget::close);

    menuActions_.acInfo = acInfo;
    menuActions_.acAbout = acAbout;
    menuActions_.acExit = acExit;
}

// The menu offers the effect switches and the parameter window as the face's keys do, and the
// preferences.
void MainWindow::createIntegrationActions() {
    for (int k = 0; k < kMenuEffectCount; ++k)
        menuActions_.effects[std::size_t(k)] = effects_->action(static_cast<Effect>(k));
    menuActions_.acEffectsParams = effects_->acEffectsParams();
    menuActions_.acPreferences =
        addMainAction(QStringLiteral("Preferences"), QKeySequence(Qt::CTRL | Qt::Key_P));
    menuActions_.acPreferences->setObjectName(QStringLiteral("acPreferences"));
    connect(menuActions_.acPreferences, &QAction::triggered, &preferences_,
            &TNebrikConfig::showAndRaise);
}

MainMenuState MainWindow::menuState() const {
    MainMenuState state;
    state.effectsParamsVisible = effects_->windowShown();
    state.infoVisible = infoWindow_->isVisible();
    for (int k = 0; k < kMenuEffectCount; ++k)
        state.effectDown[std::size_t(k)] = face_->effectButton(k)->isChecked();
    return state;
}

// Only a bus that is there is used: asking for the session bus without one would have libdbus
// start a daemon of its own.
void MainWindow::registerMediaControls() {
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QString runtimeBus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
    if (address.isEmpty() && !QFileInfo::exists(runtimeBus)) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    mpris_ = new MprisService(player_.controller(), player_.songTimer(), *face_->volumeBar(), *this,
                              this);
    if (!mpris_->registerOn(bus))
        qWarning("nebrik: another program holds the media-control name %s",
                 qUtf8Printable(kMprisServiceName));
}

}  // namespace nebrik
