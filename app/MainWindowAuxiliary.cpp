// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's part in the auxiliary windows: where they open, how they go and come back
// and move with it, the information window that follows it, the about box, the popup menu with
// its actions, the tray icon and the desktop's media controls.
#include <QAction>
#include <QDBusConnection>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScreen>
#include <utility>

#include "app/MainWindow.h"
#include "app/TaskbarEntry.h"
#include "core/ApplicationTitle.h"
#include "display/AuxiliaryPlacement.h"
#include "windows/AboutBox.h"
#include "windows/InfoWindow.h"
#include "windows/MprisService.h"
#include "windows/TrayIcon.h"

namespace nebrik {
namespace {

// Qt lets a window's shortcuts act while one of its tool windows is active, so a letter typed
// into the playlist would switch an effect. The player's other windows keep the main window's
// keys to themselves instead: claimed before any shortcut acts, such a key goes on to the widget
// with the focus there (the list finds an entry by it), and the main window's shortcuts act only
// while it is the active window.
class MainWindowKeysStayHome : public QObject {
public:
    MainWindowKeysStayHome(const QWidget& mainWindow, QObject* parent)
        : QObject(parent), mainWindow_(mainWindow) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift is tried with and without, as the shortcut map does for a shifted letter.
        const QKeySequence pressed(key->keyCombination());
        const QKeySequence unshifted(
            QKeyCombination(key->modifiers() & ~Qt::ShiftModifier, Qt::Key(key->key())));
        for (const QAction* action : mainWindow_.actions()) {
            const QList<QKeySequence> shortcuts = action->shortcuts();
            if (shortcuts.contains(pressed) || shortcuts.contains(unshifted)) {
                event->accept();
                return true;
            }
        }
        return false;
    }

private:
    const QWidget& mainWindow_;
};

}  // namespace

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

// A window of the player's own stays with the main window: above it, without a taskbar entry of
// its own, and leaving the main window's keys to it.
void MainWindow::adoptAuxiliaryWindow(QWidget& window) {
    window.setParent(this, window.windowFlags() | Qt::Tool);
    keepOffTaskbar(window);
    window.installEventFilter(new MainWindowKeysStayHome(*this, &window));
}

// The playlist, the information and the effect parameter windows now on the screen (or minimised
// with this window by the desktop).
QList<QWidget*> MainWindow::openAuxiliaryWindows() {
    QList<QWidget*> open;
    if (playlistWindow_.isVisible()) open.append(&playlistWindow_);
    if (infoWindow_ != nullptr && infoWindow_->isVisible()) open.append(infoWindow_.get());
    if (effects_->windowShown()) open.append(&effects_->window());
    return open;
}

// Clear of this window at its full size, rolled up or not, and of the other open windows. The
// player's windows have no frame, so their geometry is what they cover: the frame geometry Qt
// reports for a window the window manager is just taking in can be a single pixel.
QRect MainWindow::clearPlaceFor(const QWidget& window, const QRect& wanted) {
    const QScreen* screen = this->screen();
    if (screen == nullptr) return wanted;
    QList<QRect> others;
    for (const QWidget* other : openAuxiliaryWindows())
        if (other != &window) others.append(other->geometry());
    return placeClearOf(wanted, QRect(geometry().topLeft(), fullSize_), others,
                        screen->availableGeometry());
}

// Whatever takes this window off the screen (minimising, the tray icon) takes the open
// auxiliary windows with it, whichever desktop runs: not every window manager minimises a
// window's tool windows with it, and none hides them with it.
void MainWindow::auxiliaryWindowsGo() {
    for (QWidget* window : openAuxiliaryWindows()) {
        if (!goneWithMain_.contains(window)) goneWithMain_.append(window);
        window->hide();
    }
}

void MainWindow::auxiliaryWindowsComeBack() {
    if (!isVisible() || isMinimized()) return;
    for (const QPointer<QWidget>& window : std::exchange(goneWithMain_, {})) {
        if (window == nullptr) continue;
        // A desktop that minimised it along with this window may have left it marked so.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
    }
}

// The windows docked below this one move with it, hidden or not (the effect parameter window
// finds its place anew whenever it opens); the information window follows on its own.
void MainWindow::moveDockedWindows(QPoint from, QPoint to) {
    const QPoint moved = to - from;
    if (moved.isNull()) return;
    QList<QWidget*> windows{&playlistWindow_};
    if (effects_->windowShown()) windows.append(&effects_->window());
    QList<QRect> places;
    for (const QWidget* window : windows) places.append(window->geometry());
    const QRect before(geometry().topLeft() - moved, fullSize_);
    for (const qsizetype k : dockedBelow(before, places))
        windows[k]->setGeometry(places[k].translated(moved));
}

void MainWindow::HideStartupBalloon() { TrayIcon_->HideBalloon(); }

void MainWindow::createAuxiliary() {
    infoWindow_ = std::make_unique<InfoWindow>(*this);
    adoptAuxiliaryWindow(*infoWindow_);
    const PlaybackController* controller = &player_.controller();
    connect(controller, &PlaybackController::songChanged, infoWindow_.get(),
            [this, controller](SongChange change) {
                infoWindow_->followSong(controller->song(), change);
            });
    connect(this, &MainWindow::WindowPosChanging, infoWindow_.get(), &InfoWindow::PlaceBesideMain);
    infoWindow_->setPlacement(
        [this](const QRect& wanted) { return clearPlaceFor(*infoWindow_, wanted); });
    effects_->setPlacement(
        [this](const QRect& wanted) { return clearPlaceFor(effects_->window(), wanted); });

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
    // A URI the desktop asks to open is a file from outside, as a second start hands it over.
    mpris_->setOpenFile([this](const QByteArray& path) { player_.intake().handOver(path); });
    if (!mpris_->registerOn(bus))
        qWarning("nebrik: another program holds the media-control name %s",
                 qUtf8Printable(kMprisServiceName));
}

}  // namespace nebrik
