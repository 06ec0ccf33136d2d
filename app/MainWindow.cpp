// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QMessageBox>
#include <QMimeData>
#include <QMoveEvent>
#include <QScreen>
#include <utility>

#include "core/ApplicationTitle.h"
#include "windows/InfoWindow.h"
#include "windows/TrayIcon.h"

namespace nebrik {
namespace {

constexpr int kWindowWidth = 278;
constexpr int kWindowHeight = 114;

}  // namespace

MainWindow::MainWindow(Player& player, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Window),
      player_(player),
      playlistWindow_(player.playlist(), player.playlistSelection()),
      preferences_(player.options()) {
    setObjectName(QStringLiteral("TNebrik_MainWindow"));
    FormCreate();
}

// The effects go with this window; the player, which lives on a little, must not call them.
MainWindow::~MainWindow() {
    FormClose();
    player_.controller().setEffectsHook({});
}

// Every step runs even when an earlier one failed, so the window always comes up complete.
void MainWindow::FormCreate() {
    setFixedSize(kWindowWidth, kWindowHeight);
    setWindowTitle(kAppTitle);
    setApplicationTitle(kAppTitle);
    ShowStartupBalloon();
    buildFace();
    LoadSkin();
    for (const QString& problem : player_.startupProblems()) reportError(problem);
    createEffects();
    setAcceptDrops(true);
    face_->volumeBar()->setValue(player_.audio().volume());
    wireController();
    wirePresenter();
    wireFace();
    wirePlaylistWindow();
    adoptAuxiliaryWindow(preferences_);
    preferences_.setSongTimeAccess([this] { return player_.songTimer().SongTimeLimit(); },
                                   [this](double days) { player_.setSongTimeLimit(days); });
    preferences_.setAddOpenedFilesAccess(player_.intake().addsOpenedFiles(),
                                         [this](bool on) { player_.setAddOpenedFiles(on); });
    createAuxiliary();
    createListenerKeys();
    RegisterFileTypes();
    refreshTransport();
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    placePlaylistWindow();
    comeBackAsRemembered();
    player_.setMemoryCollector([this](PlayerMemory& memory) { rememberState(memory); });
    HideStartupBalloon();
}

// Written at every start, so a moved program is found again, unless an installed package has
// registered the player already or the user removed the registration; the files are written
// beside the start-up rather than in its way, and a failure is shown when it is known.
void MainWindow::RegisterFileTypes() {
    if (!RegistersAtStart()) return;
    fileTypes_ = std::make_unique<FileTypesRegistration>();
    fileTypes_->start([this](const FileTypesResult& registered) {
        if (!registered.ok()) reportError(registered.error);
    });
}

void MainWindow::buildFace() {
    face_ = new PlayerFace(TdmData::shared(), this);
    face_->setGeometry(0, 0, kWindowWidth, kWindowHeight);
    fullSize_ = QSize(kWindowWidth, kWindowHeight);
}

// A missing or unreadable skin is reported; the buttons then wear the built-in pictures.
void MainWindow::LoadSkin() {
    const SkinLoadResult skin = nebrik::LoadSkin();
    face_->applySkin(skin.pictures);
    if (!skin.ok()) reportError(skin.error);
}

void MainWindow::wireController() {
    PlaybackController* c = &player_.controller();
    connect(face_->startB(), &QAbstractButton::clicked, c, &PlaybackController::StartBClick);
    connect(face_->stopB(), &QAbstractButton::clicked, c, &PlaybackController::StopBClick);
    connect(face_->nextB(), &QAbstractButton::clicked, c, &PlaybackController::NextBClick);
    connect(face_->prevB(), &QAbstractButton::clicked, c, &PlaybackController::PrevBClick);
    connect(face_->loadB(), &QAbstractButton::clicked, this, &MainWindow::LoadBClick);
    connect(face_->volumeBar(), &ImageSlider::valueChanged, c,
            &PlaybackController::VolumeBarChange);
    connect(c, &PlaybackController::transportChanged, this, &MainWindow::refreshTransport);
    connect(c, &PlaybackController::timersChanged, face_,
            [this, c] { face_->setAnalyserRunning(c->analyserRunning()); });
    // The digits are drawn only while they can be seen; the player's tickers keep counting.
    connect(&player_, &Player::songClockChanged, face_,
            [this](qint64 seconds) { face_->setSongClock(seconds); });
    connect(&player_, &Player::analyserFrameDue, face_, &PlayerFace::renderAnalyserFrame);
    connect(&player_, &Player::marqueeStepDue, face_, &PlayerFace::rotateMarquee);
    // A file that cannot be written is said once, in a box; the shutdown goes on all the same.
    connect(&player_, &Player::settingsNotWritten, this,
            [this](const QString& error) { QMessageBox::critical(this, windowTitle(), error); });
}

void MainWindow::wirePresenter() {
    const SongPresenter* presenter = &player_.presenter();
    connect(presenter, &SongPresenter::songShown, this, [this, presenter] {
        face_->setMarqueeText(presenter->MarqueeText());
        face_->setIndicators(presenter->channels() == ChannelIndicator::Mono,
                             presenter->channels() == ChannelIndicator::Stereo);
    });
    connect(presenter, &SongPresenter::captionChanged, this, [this](const QString& caption) {
        setWindowTitle(caption);
        setApplicationTitle(caption);
        showSubsongInBar();
    });
}

// The wanted effects go on every new stream before it plays.
void MainWindow::createEffects() {
    const PlaybackController* c = &player_.controller();
    effects_ = new EffectControls(
        player_.audio(), [c] { return c->StreamHandle(); }, *face_, *this);
    player_.controller().setEffectsHook(effects_->startHook());
}

void MainWindow::wireFace() {
    connect(face_->closeB(), &QAbstractButton::clicked, this, &QWidget::close);
    connect(face_->header(), &CaptionBar::doubleClicked, this, &MainWindow::HeaderDblClick);
    connect(face_->playLB(), &QAbstractButton::clicked, this, &MainWindow::PlayLBClick);
}

// The playlist window plays what it chooses, stops a file on its way to the trash, and shares
// the folder intake and the last open folder with this window's load button and drops.
void MainWindow::wirePlaylistWindow() {
    adoptAuxiliaryWindow(playlistWindow_);
    connect(&playlistWindow_, &PlaylistWindow::playEntry, &player_, &Player::playEntry);
    connect(&playlistWindow_, &PlaylistWindow::filesAboutToBeTrashed, &player_,
            &Player::filesAboutToGo);
    playlistWindow_.setFolderIntake(&player_.intake().folderIntake());
    playlistWindow_.setOpenFolder(&player_.intake().openFolder());
    playlistWindow_.setShowTitles(player_.options().showAuthorAndTitle());
    connect(&preferences_, &TNebrikConfig::showAuthorAndTitleChanged, &playlistWindow_,
            &PlaylistWindow::setShowTitles);
    // Ctrl+F finds in the playlist from here too, opening the list when it is closed.
    QAction* acFind = addMainAction(QStringLiteral("Find in playlist"), QKeySequence::Find);
    acFind->setObjectName(QStringLiteral("acFind"));
    connect(acFind, &QAction::triggered, this, [this] {
        if (!playlistWindow_.isVisible()) PlayLBClick();
        playlistWindow_.openFind();
    });
}

void MainWindow::reportError(const QString& message) {
    qWarning("nebrik: %s", qUtf8Printable(message));
    if (!closed_) QMessageBox::critical(this, windowTitle(), message);
}

void MainWindow::refreshTransport() {
    const PlaybackController& c = player_.controller();
    face_->startB()->setEnabled(c.startEnabled());
    face_->prevB()->setEnabled(c.prevEnabled());
    face_->nextB()->setEnabled(c.nextEnabled());
}

// The analyser and the title are drawn only while they can be seen.
void MainWindow::refreshShown() {
    player_.setShown(isVisible() && !isMinimized() && !player_.presenter().RolledUp());
    followPause();
}

// Rolls the window up to the striped part of its caption bar, or back to its full size.
void MainWindow::HeaderDblClick() {
    SongPresenter& presenter = player_.presenter();
    const bool rollingUp = !presenter.RolledUp();
    presenter.setRolledUp(rollingUp);
    if (rollingUp)
        setFixedSize(fullSize_.width(), face_->header()->height() - 2);
    else
        setFixedSize(fullSize_);
    refreshShown();
}

// The list opens where it was, unless that place is now taken by this window or another one.
void MainWindow::PlayLBClick() {
    const bool show = !playlistWindow_.isVisible();
    if (show)
        playlistWindow_.setGeometry(clearPlaceFor(playlistWindow_, playlistWindow_.geometry()));
    playlistWindow_.setVisible(show);
    face_->setPlayListLed(show);
}

void MainWindow::LoadBClick() {
    FileIntake& intake = player_.intake();
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), intake.openFolder().folder());
    if (file.isEmpty()) return;
    intake.LoadBFile(QFile::encodeName(file));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QList<QByteArray> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.append(QFile::encodeName(url.toLocalFile()));
    player_.intake().dropFiles(paths);
    event->acceptProposedAction();
}

// Also when the window comes back from being minimised.
void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshShown();
    if (!std::exchange(shownOnce_, true))
        QMetaObject::invokeMethod(this, &MainWindow::reopenRememberedWindows, Qt::QueuedConnection);
    // Once this window is on the screen again, so the others come back above it.
    QMetaObject::invokeMethod(this, &MainWindow::auxiliaryWindowsComeBack, Qt::QueuedConnection);
}

// Also when the window is minimised.
void MainWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    refreshShown();
    auxiliaryWindowsGo();
}

// The desktop's news that the window is no longer minimised may come after its show event,
// when the windows that went with it were held back because it still seemed minimised: they
// come back on whichever of the two comes last.
void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    refreshShown();
    if (!isMinimized())
        QMetaObject::invokeMethod(this, &MainWindow::auxiliaryWindowsComeBack,
                                  Qt::QueuedConnection);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    const QPoint at = event->pos();
    if (at.x() != 0 || at.y() != 0) Q_EMIT WindowPosChanging(at.x(), at.y());
    moveDockedWindows(event->oldPos(), at);
    QWidget::moveEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    Q_EMIT closed();
}

// Every way of closing ends here once: the player stops its tickers and shuts down.
void MainWindow::FormClose() {
    if (closed_) return;
    closed_ = true;
    player_.shutDown();
}

}  // namespace nebrik
