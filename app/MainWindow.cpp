#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMoveEvent>
#include <QMessageBox>
#include <QScreen>

#include "windows/InfoWindow.h"
#include "windows/TrayIcon.h"

namespace nebrik {
namespace {

constexpr int kWindowWidth = 278;
constexpr int kWindowHeight = 114;
constexpr int kAnalyserTickMs = 35;
constexpr int kClockTickMs = 1000;
constexpr int kMarqueeTickMs = 250;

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
    QApplication::setApplicationDisplayName(kAppTitle);
    ShowStartupBalloon();
    buildFace();
    LoadSkin();
    if (!sap_.LoadSapLibrary())
        reportError(QStringLiteral("Cannot create the SAP decoder: ") +
                    QString::fromStdString(sap_.lastError()));
    if (!audio_.init() || !audio_.start())
        qWarning("nebrik: no sound output: %s", audio_.lastError().c_str());
    playlistSelection_ = new QItemSelectionModel(&playlist_, this);
    controller_ = std::make_unique<PlaybackController>(sap_, audio_, this);
    controller_->setPlaylist(&playlistBridge_);
    intake_ = std::make_unique<FileIntake>(*controller_, playlist_, playlistSelection_);
    setAcceptDrops(true);
    face_->volumeBar()->setValue(controller_->VolumeLevel);
    wireController();
    wireFace();
    createAuxiliary();
    Timer1.setSingleShot(true);
    Timer1.setInterval(kAnalyserTickMs);
    Timer2.setInterval(kClockTickMs);
    Timer3.setInterval(kMarqueeTickMs);
    connect(&Timer1, &QTimer::timeout, this, &MainWindow::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &MainWindow::Timer2Timer);
    connect(&Timer3, &QTimer::timeout, this, &MainWindow::Timer3Timer);
    Timer3.start();
    RegisterFileTypes();
    controller_->ResetSongClock();
    refreshTransport();
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    HideStartupBalloon();
}

// Steps whose pieces are not part of the player yet: the file types and the settings file. Each
// stays a no-op until its piece arrives.
void MainWindow::RegisterFileTypes() {}
void MainWindow::LoadSettings() {}
void MainWindow::SaveSettings() {}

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
    connect(c, &PlaybackController::songLoaded, this, &MainWindow::showLoadedSong);
    connect(c, &PlaybackController::songClockChanged, face_,
            [this](int seconds) { face_->setSongClock(seconds); });
    connect(c, &PlaybackController::captionChanged, this, [this](const QString& caption) {
        setWindowTitle(caption);
        QApplication::setApplicationDisplayName(caption);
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
    if (controller_->analyserRunning()) {
        if (!Timer1.isActive()) Timer1.start();
    } else {
        Timer1.stop();
    }
    if (controller_->clockRunning()) {
        if (!Timer2.isActive()) Timer2.start();
    } else {
        Timer2.stop();
    }
}

void MainWindow::showLoadedSong() {
    face_->setMarqueeText(controller_->MarqueeText);
    face_->setIndicators(controller_->MonoImageIndex, controller_->StereoImageIndex);
}

// Rolls the window up to the striped part of its caption bar, or back to its full size.
void MainWindow::HeaderDblClick() {
    const bool rollingUp = controller_->RolledUp == 0;
    controller_->setRolledUp(rollingUp);
    if (rollingUp) {
        if (!controller_->SongInfo.Title.isEmpty()) {
            setWindowTitle(QStringLiteral(" Nebrik - ") + controller_->SongInfo.Title);
            QApplication::setApplicationDisplayName(windowTitle());
        }
        setFixedSize(fullSize_.width(), face_->header()->height() - 2);
    } else {
        setWindowTitle(kAppTitle);
        QApplication::setApplicationDisplayName(kAppTitle);
        setFixedSize(fullSize_);
    }
}

void MainWindow::PlayLBClick() {
    if (playlistWindow_ == nullptr) return;
    const bool show = !playlistWindow_->isVisible();
    playlistWindow_->setVisible(show);
    face_->setPlayListLed(show);
}

void MainWindow::LoadBClick() {
    const QString file = QFileDialog::getOpenFileName(this);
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

// The analyser tick: fetch the spectrum of what is heard, then draw a frame. While the window
// is rolled up nothing is fetched or drawn.
void MainWindow::Timer1Timer() {
    if (controller_->RolledUp == 0) {
        const audio::StreamHandle stream = controller_->StreamHandle;
        if (audio_.channelIsActive(stream) == audio::ChannelState::Playing)
            audio_.channelGetFFT2048(stream, FFTBuffer_.data());
        else
            FFTBuffer_.fill(0.0f);
        CheckSilence();
        face_->renderAnalyserFrame(FFTBuffer_.data());
    }
    if (controller_->analyserRunning()) Timer1.start();
}

// The silence test belongs to the song timer's auto-advance; until it exists no frame counts
// as silent.
bool MainWindow::CheckSilence() { return false; }

void MainWindow::Timer2Timer() { controller_->songClockTick(); }

void MainWindow::Timer3Timer() { face_->rotateMarquee(); }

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

void MainWindow::FormClose() {
    if (closed_) return;
    closed_ = true;
    Timer1.stop();
    Timer2.stop();
    Timer3.stop();
    audio_.stop();
    audio_.free();
    SaveSettings();
    sap_.UnloadSapLibrary();
}

}  // namespace nebrik
