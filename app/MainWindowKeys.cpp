// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's keys for listening (play, pause, stop, subsongs, seeking, the volume, the
// next entry, the playlist) and what the face shows of a pause and of the subsong. None of them
// takes a letter an effect has.
#include <QAction>
#include <QKeySequence>

#include "app/MainWindow.h"
#include "playback/SubsongText.h"

namespace nebrik {
namespace {

constexpr qint64 kSeekStepMs = 5000;
constexpr int kBlinkIntervalMs = 500;

}  // namespace

void MainWindow::createListenerKeys() {
    PlaybackController* c = &player_.controller();
    const auto key = [this](const char* name, const QString& caption, QList<QKeySequence> shortcuts,
                            auto&& act) {
        QAction* action = addMainAction(caption, QKeySequence());
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(shortcuts);
        connect(action, &QAction::triggered, this, act);
    };
    key("acPlay", QStringLiteral("Play"), {QKeySequence(Qt::Key_X)}, [c] { c->StartBClick(); });
    key("acPause", QStringLiteral("Pause"), {QKeySequence(Qt::Key_Space)}, [c] {
        if (c->Playing())
            c->togglePause();
        else
            c->StartBClick();
    });
    key("acStop", QStringLiteral("Stop"), {QKeySequence(Qt::Key_V)}, [c] { c->StopBClick(); });
    key("acPrevSubsong", QStringLiteral("Previous subsong"), {QKeySequence(Qt::Key_Comma)},
        [c] { c->previousSubsong(); });
    key("acNextSubsong", QStringLiteral("Next subsong"), {QKeySequence(Qt::Key_Period)},
        [c] { c->NextBClick(); });
    key("acNextEntry", QStringLiteral("Next entry"), {QKeySequence(Qt::Key_N)},
        [c] { (void)c->playNextPick(); });
    key("acSeekBack", QStringLiteral("Back 5 s"), {QKeySequence(Qt::Key_Left)},
        [this] { player_.seekBy(-kSeekStepMs); });
    key("acSeekForward", QStringLiteral("Forward 5 s"), {QKeySequence(Qt::Key_Right)},
        [this] { player_.seekBy(kSeekStepMs); });
    key("acVolumeUp", QStringLiteral("Volume up"),
        {QKeySequence(Qt::Key_Up), QKeySequence(Qt::Key_Plus)}, [this] { stepVolume(+1); });
    key("acVolumeDown", QStringLiteral("Volume down"),
        {QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_Minus)}, [this] { stepVolume(-1); });
    key("acPlaylist", QStringLiteral("Playlist"), {QKeySequence(Qt::Key_L)},
        [this] { face_->playLB()->click(); });

    pauseBlink_.setInterval(kBlinkIntervalMs);
    connect(&pauseBlink_, &QTimer::timeout, this,
            [this] { face_->setSongClockLit(!face_->songClockLit()); });
    connect(c, &PlaybackController::pausedChanged, this, &MainWindow::followPause);
    connect(c, &PlaybackController::songChanged, this, &MainWindow::showSubsongInBar);
}

// Through the slider, so the library, the media controls and the face all follow.
void MainWindow::stepVolume(int steps) {
    ImageSlider* bar = face_->volumeBar();
    bar->setValue(bar->value() + steps * bar->step());
}

// The digits blink while paused and seen; otherwise they stay lit (hidden, nothing is drawn).
void MainWindow::followPause() {
    const bool blink = player_.controller().Paused() && isVisible() && !isMinimized();
    if (blink == pauseBlink_.isActive()) return;
    if (blink) {
        pauseBlink_.start();
        face_->setSongClockLit(false);
    } else {
        pauseBlink_.stop();
        face_->setSongClockLit(true);
    }
}

// Rolled up, the bar shows after the title which subsong plays and its length; the window's
// own title (which the desktop shows) stays the caption.
void MainWindow::showSubsongInBar() {
    const QString badge = SubsongBadge(player_.controller().song());
    if (!player_.presenter().RolledUp() || badge.isEmpty() ||
        player_.controller().song().info.Title.isEmpty()) {
        face_->header()->followWindowTitle();
        return;
    }
    face_->header()->setText(player_.presenter().caption() + QStringLiteral("  ") + badge);
}

}  // namespace nebrik
