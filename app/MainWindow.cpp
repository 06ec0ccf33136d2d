#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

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
    buildFace();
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
    VolumeBar->setValue(controller_->VolumeLevel);
    wireController();
    Timer1.setSingleShot(true);
    Timer1.setInterval(kAnalyserTickMs);
    Timer2.setInterval(kClockTickMs);
    Timer3.setInterval(kMarqueeTickMs);
    connect(&Timer1, &QTimer::timeout, this, &MainWindow::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &MainWindow::Timer2Timer);
    connect(&Timer3, &QTimer::timeout, this, &MainWindow::Timer3Timer);
    Timer3.start();
    controller_->ResetSongClock();
    refreshTransport();
    refreshDisplayTexts();
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void MainWindow::buildFace() {
    auto button = [this](const char* name, const QString& text, QRect geometry) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(geometry);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    PrevB = button("PrevB", QStringLiteral("|<"), {12, 88, 23, 18});
    StartB = button("StartB", QStringLiteral(">"), {35, 88, 23, 18});
    StopB = button("StopB", QStringLiteral("[]"), {58, 88, 23, 18});
    NextB = button("NextB", QStringLiteral(">|"), {81, 88, 23, 18});
    LoadB = button("LoadB", QStringLiteral("^"), {110, 89, 23, 15});
    VolumeBar = new QSlider(Qt::Horizontal, this);
    VolumeBar->setObjectName(QStringLiteral("VolumeBar"));
    VolumeBar->setGeometry(106, 51, 71, 15);
    VolumeBar->setRange(0, 100);
    VolumeBar->setSingleStep(10);
    VolumeBar->setPageStep(10);
    clockLabel_ = new QLabel(this);
    clockLabel_->setGeometry(8, 20, 96, 45);
    marqueeLabel_ = new QLabel(this);
    marqueeLabel_->setGeometry(kWindowWidth - 166, 20, 160, 15);
    indicatorLabel_ = new QLabel(this);
    indicatorLabel_->setGeometry(kWindowWidth - 68, 40, 58, 12);
}

void MainWindow::wireController() {
    PlaybackController* c = controller_.get();
    connect(StartB, &QAbstractButton::clicked, c, &PlaybackController::StartBClick);
    connect(StopB, &QAbstractButton::clicked, c, &PlaybackController::StopBClick);
    connect(NextB, &QAbstractButton::clicked, c, &PlaybackController::NextBClick);
    connect(PrevB, &QAbstractButton::clicked, c, &PlaybackController::PrevBClick);
    connect(LoadB, &QAbstractButton::clicked, this, &MainWindow::LoadBClick);
    connect(VolumeBar, &QSlider::valueChanged, c, &PlaybackController::VolumeBarChange);
    connect(c, &PlaybackController::transportChanged, this, &MainWindow::refreshTransport);
    connect(c, &PlaybackController::timersChanged, this, &MainWindow::refreshTimers);
    connect(c, &PlaybackController::songLoaded, this, &MainWindow::refreshDisplayTexts);
    connect(c, &PlaybackController::songClockChanged, this, &MainWindow::refreshDisplayTexts);
    connect(c, &PlaybackController::captionChanged, this, [this](const QString& caption) {
        setWindowTitle(caption);
        QApplication::setApplicationDisplayName(caption);
    });
}

void MainWindow::reportError(const QString& message) {
    qWarning("nebrik: %s", qUtf8Printable(message));
    if (!closed_) QMessageBox::critical(this, windowTitle(), message);
}

void MainWindow::refreshTransport() {
    StartB->setEnabled(controller_->startEnabled());
    PrevB->setEnabled(controller_->prevEnabled());
    NextB->setEnabled(controller_->nextEnabled());
}

void MainWindow::refreshTimers() {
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

void MainWindow::refreshDisplayTexts() {
    const int seconds = controller_->songClockSeconds();
    clockLabel_->setText(QStringLiteral("%1:%2").arg((seconds / 60) % 60).arg(seconds % 60, 2, 10,
                                                                             QLatin1Char('0')));
    marqueeLabel_->setText(controller_->MarqueeText.mid(kMarqueeLeadBlanks));
    indicatorLabel_->setText(controller_->SongInfo.Stereo ? QStringLiteral("STEREO")
                                                          : QStringLiteral("MONO"));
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

void MainWindow::Timer1Timer() {
    if (controller_->RolledUp == 0) {
        const audio::StreamHandle stream = controller_->StreamHandle;
        if (audio_.channelIsActive(stream) == audio::ChannelState::Playing)
            audio_.channelGetFFT2048(stream, FFTBuffer_.data());
        else
            FFTBuffer_.fill(0.0f);
    }
    if (controller_->analyserRunning()) Timer1.start();
}

void MainWindow::Timer2Timer() { controller_->songClockTick(); }

void MainWindow::Timer3Timer() {
    QString& text = controller_->MarqueeText;
    if (!text.isEmpty()) text = text.mid(1) + text.at(0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void MainWindow::FormClose() {
    if (closed_) return;
    closed_ = true;
    Timer1.stop();
    Timer2.stop();
    Timer3.stop();
    audio_.stop();
    audio_.free();
    sap_.UnloadSapLibrary();
}

}  // namespace nebrik
