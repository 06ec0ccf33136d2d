#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QMimeData>
#include <QMoveEvent>
#include <QScreen>

#include "core/AppTitle.h"
#include "core/ApplicationTitle.h"
#include "windows/FileTypesRegistration.h"
#include "windows/InfoWindow.h"
#include "windows/PreferencesWindow.h"
#include "windows/TrayIcon.h"

namespace nebrik {
namespace {

constexpr int kWindowWidth = 278;
constexpr int kWindowHeight = 114;

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::Window) {
    setObjectName(QStringLiteral("TNebrik_MainWindow"));
    FormCreate();
}

MainWindow::~MainWindow() { FormClose(); }

// Every step runs even when an earlier one failed, so the window always comes up complete.
void MainWindow::FormCreate() {
    setFixedSize(kWindowWidth, kWindowHeight);
    setWindowTitle(kAppTitle);
    setApplicationTitle(kAppTitle);
    ShowStartupBalloon();
    buildFace();
    LoadSkin();
    if (!sap_.LoadSapLibrary())
        reportError(QStringLiteral("Cannot create the SAP decoder: ") +
                    QString::fromStdString(sap_.lastError()));
    openSoundOutput();
    playlistSelection_ = new QItemSelectionModel(&playlist_, this);
    controller_ = std::make_unique<PlaybackController>(sap_, audio_, this);
    controller_->setPlaylist(&playlistBridge_);
    presenter_ = std::make_unique<SongPresenter>(*controller_, this);
    intake_ = std::make_unique<FileIntake>(*controller_, playlist_, playlistSelection_);
    createEffects();
    setAcceptDrops(true);
    face_->volumeBar()->setValue(controller_->VolumeLevel());
    wireController();
    wirePresenter();
    wireTickers();
    wireFace();
    shutdown_.setSettingsWriter([this] { return SaveSettings(); });
    createAuxiliary();
    marqueeTicker_->start();
    RegisterFileTypes();
    controller_->ResetSongClock();
    refreshTransport();
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    HideStartupBalloon();
}

// Without a sound device the player still works (playlist, display, clock); it says so once
// and opens the output when a device appears.
void MainWindow::openSoundOutput() {
    audio::AudioLibrary::Options options;
    options.deviceOptional = true;
    options.deviceBufferFrames = 2048;
    if (!audio_.init(options) || !audio_.start())
        reportError(QStringLiteral("No sound output: ") +
                    QString::fromStdString(audio_.lastError()));
    else if (!audio_.hasDevice())
        reportError(QStringLiteral("No sound output: ") +
                    QString::fromStdString(audio_.deviceError()));
}

// A device pulled out or plugged in: the library reopens the output and the song goes on.
void MainWindow::followSoundDevice() {
    if (audio_.pollDeviceEvents() == audio::AudioLibrary::DeviceChange::Lost)
        qWarning("nebrik: the sound device is gone: %s", audio_.deviceError().c_str());
}

// Written at every start, so a moved program is found again; the files are written beside the
// start-up rather than in its way, and a failure is shown when it is known.
void MainWindow::RegisterFileTypes() {
    fileTypes_ = std::make_unique<FileTypesRegistration>();
    fileTypes_->start([this](const FileTypesResult& registered) {
        if (!registered.ok()) reportError(registered.error);
    });
}

// The song timer reads the preferences window's boxes; it learns each song's own length from the
// decoder when a file or a subsong starts.
void MainWindow::setPreferencesWindow(TNebrikConfig* preferences) {
    preferences_ = preferences;
    adoptAuxiliaryWindow(preferences_);
    songTimer_ =
        std::make_unique<SongTimer>(*preferences_, [this] { return controller_->playNextPick(); });
    controller_->setSongTimer(songTimer_.get());
    connect(controller_.get(), &PlaybackController::songLoaded, this,
            [this] { songTimer_->songLoaded(sap_.songLengthMs(controller_->CurrentSong())); });
    connect(controller_.get(), &PlaybackController::subsongSelected, this,
            [this](int song) { songTimer_->subsongSelected(sap_.songLengthMs(song)); });
    connect(menuActions_.acPreferences, &QAction::triggered, this,
            &MainWindow::acPreferencesExecute);
    // The silence test goes on while the analyser cannot be seen, so a song that plays is never
    // taken for silent because the window was rolled up.
    analyserTicker_->setSpectrumWantedWhileHidden(true);
}

void MainWindow::acPreferencesExecute() {
    if (preferences_) preferences_->showAndRaise();
}

void MainWindow::LoadSettings(const StoredSettings& settings) {
    if (preferences_ == nullptr || songTimer_ == nullptr) return;
    ApplySettings(settings, *preferences_);
    songTimer_->setSongTimeLimit(settings.songTimeLimit);
    settingsLoaded_ = true;
}

// A file that cannot be written is said once, in a box; the shutdown goes on all the same.
QString MainWindow::SaveSettings() {
    if (!settingsLoaded_ || preferences_ == nullptr) return {};
    const SettingsWriteResult saved = nebrik::SaveSettings(settingsFilePath(), *preferences_);
    if (saved.ok()) return {};
    QMessageBox::critical(this, windowTitle(), QString::fromStdString(saved.error));
    return QString::fromStdString(saved.error + ": " + saved.reason);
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
    PlaybackController* c = controller_.get();
    connect(face_->startB(), &QAbstractButton::clicked, c, &PlaybackController::StartBClick);
    connect(face_->stopB(), &QAbstractButton::clicked, c, &PlaybackController::StopBClick);
    connect(face_->nextB(), &QAbstractButton::clicked, c, &PlaybackController::NextBClick);
    connect(face_->prevB(), &QAbstractButton::clicked, c, &PlaybackController::PrevBClick);
    connect(face_->loadB(), &QAbstractButton::clicked, this, &MainWindow::LoadBClick);
    connect(face_->volumeBar(), &ImageSlider::valueChanged, c,
            &PlaybackController::VolumeBarChange);
    connect(c, &PlaybackController::transportChanged, this, &MainWindow::refreshTransport);
    connect(c, &PlaybackController::timersChanged, this, &MainWindow::refreshTimers);
    connect(c, &PlaybackController::songClockChanged, face_,
            [this](int seconds) { face_->setSongClock(seconds); });
}

void MainWindow::wirePresenter() {
    connect(intake_.get(), &FileIntake::playlistUnreadable, presenter_.get(),
            &SongPresenter::showError);
    connect(presenter_.get(), &SongPresenter::songShown, this, [this] {
        face_->setMarqueeText(presenter_->MarqueeText());
        face_->setIndicators(presenter_->MonoImageIndex(), presenter_->StereoImageIndex());
    });
    connect(presenter_.get(), &SongPresenter::captionChanged, this, [this](const QString& caption) {
        setWindowTitle(caption);
        setApplicationTitle(caption);
    });
}

// The wanted effects go on every new stream before it plays.
void MainWindow::createEffects() {
    const PlaybackController* c = controller_.get();
    effects_ = new EffectControls(
        audio_, [c] { return c->StreamHandle(); }, *face_, *this);
    controller_->setEffectsHook(effects_->startHook());
}

void MainWindow::wireTickers() {
    analyserTicker_ = std::make_unique<AnalyserTicker>(audio_, *controller_, this);
    songClockTicker_ = std::make_unique<SongClockTicker>(this);
    marqueeTicker_ = std::make_unique<MarqueeTicker>(this);
    connect(analyserTicker_.get(), &AnalyserTicker::spectrumFetched, this,
            &MainWindow::CheckSilence);
    connect(analyserTicker_.get(), &AnalyserTicker::frameDue, face_,
            &PlayerFace::renderAnalyserFrame);
    // Awake for the analyser anyway: the clock and the title take a tick that falls due before
    // the next analyser tick now, instead of a wake-up of their own. The analyser's period is its
    // interval plus the tick's own run, hence the few milliseconds more.
    connect(analyserTicker_.get(), &AnalyserTicker::spectrumFetched, this, [this] {
        constexpr int kSlackMs = AnalyserTicker::kIntervalMs + 5;
        songClockTicker_->takeIfDueWithin(kSlackMs);
        marqueeTicker_->takeIfDueWithin(kSlackMs);
    });
    connect(songClockTicker_.get(), &SongClockTicker::secondElapsed, this,
            &MainWindow::songClockTick);
    connect(marqueeTicker_.get(), &MarqueeTicker::stepDue, face_, &PlayerFace::rotateMarquee);
    connect(marqueeTicker_.get(), &MarqueeTicker::ticked, this, [this] {
        followSoundDevice();
        if (songTimer_) songTimer_->marqueeTick(controller_->Playing());
    });
}

void MainWindow::wireFace() {
    connect(face_->closeB(), &QAbstractButton::clicked, this, &QWidget::close);
    connect(face_->header(), &CaptionBar::doubleClicked, this, &MainWindow::HeaderDblClick);
    connect(face_->playLB(), &QAbstractButton::clicked, this, &MainWindow::PlayLBClick);
}

void MainWindow::reportError(const QString& message) {
    qWarning("nebrik: %s", qUtf8Printable(message));
    if (!closed_) QMessageBox::critical(this, windowTitle(), message);
}

void MainWindow::refreshTransport() {
    face_->startB()->setEnabled(controller_->startEnabled());
    face_->prevB()->setEnabled(controller_->prevEnabled());
    face_->nextB()->setEnabled(controller_->nextEnabled());
}

void MainWindow::refreshTimers() {
    face_->setAnalyserRunning(controller_->analyserRunning());
    analyserTicker_->setRunning(controller_->analyserRunning());
    songClockTicker_->setRunning(controller_->clockRunning());
}

// The analyser and the title are drawn only while they can be seen.
void MainWindow::refreshShown() {
    if (!analyserTicker_) return;
    const bool shown = isVisible() && !isMinimized() && !presenter_->RolledUp();
    analyserTicker_->setShown(shown);
    marqueeTicker_->setShown(shown);
}

// Rolls the window up to the striped part of its caption bar, or back to its full size.
void MainWindow::HeaderDblClick() {
    const bool rollingUp = !presenter_->RolledUp();
    presenter_->setRolledUp(rollingUp);
    if (rollingUp)
        setFixedSize(fullSize_.width(), face_->header()->height() - 2);
    else
        setFixedSize(fullSize_);
    refreshShown();
}

void MainWindow::PlayLBClick() {
    if (playlistWindow_ == nullptr) return;
    const bool show = !playlistWindow_->isVisible();
    playlistWindow_->setVisible(show);
    face_->setPlayListLed(show);
}

void MainWindow::LoadBClick() {
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), intake_->openFolder().folder());
    if (file.isEmpty()) return;
    intake_->LoadBFile(QFile::encodeName(file));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QList<QByteArray> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.append(QFile::encodeName(url.toLocalFile()));
    intake_->dropFiles(paths);
    event->acceptProposedAction();
}

bool MainWindow::CheckSilence(const float* fft) {
    return songTimer_ && songTimer_->analyserTick(std::span(fft, audio::kFftMagnitudes + 1),
                                                  controller_->Playing());
}

// The clock moves on and the limits apply; the digits follow (drawn only while shown).
void MainWindow::songClockTick() {
    controller_->checkRenderFailure();
    if (!songTimer_) return;
    songTimer_->clockTick();
    face_->setSongClockDays(songTimer_->SongClock());
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshShown();
}

void MainWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    refreshShown();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) refreshShown();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    const QPoint at = event->pos();
    if (at.x() != 0 || at.y() != 0) Q_EMIT WindowPosChanging(at.x(), at.y());
    QWidget::moveEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    Q_EMIT closed();
}

// Every way of closing ends here once: the tickers stop, then the shutdown sequence runs.
void MainWindow::FormClose() {
    if (closed_) return;
    closed_ = true;
    analyserTicker_->setRunning(false);
    songClockTicker_->setRunning(false);
    marqueeTicker_->stop();
    shutdown_.run();
}

}  // namespace nebrik
