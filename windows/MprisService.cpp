// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/MprisService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QUrl>
#include <QWidget>

#include "display/ImageSlider.h"
#include "playback/PlaybackController.h"
#include "playback/SongTimer.h"

namespace nebrik {
namespace {

const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

}  // namespace

MprisService::MprisService(PlaybackController& controller, const SongTimer& songTimer,
                           ImageSlider& volumeBar, QWidget& mainWindow, QObject* parent)
    : QObject(parent),
      controller_(controller),
      songTimer_(songTimer),
      volumeBar_(volumeBar),
      mainWindow_(mainWindow) {
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    lastStatus_ = playbackStatus();
    lastCanGoPrevious_ = canGoPrevious();
    connect(&controller_, &PlaybackController::songChanged, this, &MprisService::songChanged);
    connect(&controller_, &PlaybackController::transportChanged, this,
            &MprisService::transportChanged);
    connect(&controller_, &PlaybackController::pausedChanged, this,
            &MprisService::playbackStatusChanged);
    connect(&controller_, &PlaybackController::positionJumped, this, &MprisService::positionJumped);
    connect(&volumeBar_, &ImageSlider::valueChanged, this, &MprisService::volumeMoved);
}

bool MprisService::registerOn(QDBusConnection bus) {
    if (!bus.isConnected()) return false;
    if (!bus.registerObject(kMprisObjectPath, this, QDBusConnection::ExportAdaptors)) return false;
    if (!bus.registerService(kMprisServiceName)) {
        bus.unregisterObject(kMprisObjectPath);
        return false;
    }
    bus_ = bus;
    registered_ = true;
    return true;
}

QString MprisService::playbackStatus() const {
    return MprisPlaybackStatus(controller_.Playing(), controller_.Paused());
}

double MprisService::volume() const { return MprisVolume(volumeBar_.value()); }

// Through the slider, so the player's own volume path (and its display) follows.
void MprisService::setVolume(double value) {
    volumeBar_.setValue(SliderVolume(value, volumeBar_.step()));
}

// Within the subsong, to the millisecond: the song clock's seconds and the time since its last
// tick, held while paused.
qint64 MprisService::positionMicroseconds() const {
    if (!controller_.Playing()) return 0;
    return songTimer_.subsongPositionMs() * 1000;
}

// Start also resumes a pause.
void MprisService::play() {
    if (!controller_.Playing() || controller_.Paused()) controller_.StartBClick();
}

void MprisService::pause() { controller_.pause(); }

void MprisService::stop() { controller_.StopBClick(); }

void MprisService::playPause() {
    if (controller_.soundRunning())
        pause();
    else
        play();
}

// Moves on to another playlist entry, as the song timer does, while something plays; a stopped
// player stays stopped and only has its next entry loaded.
void MprisService::next() {
    if (controller_.Playing()) {
        (void)controller_.playNextPick();
        return;
    }
    (void)controller_.loadNextPick();
}

void MprisService::previous() {
    if (canGoPrevious()) controller_.previousSubsong();
}

bool MprisService::canGoPrevious() const {
    const SongState& song = controller_.song();
    return song.playable() && song.subsong > 0;
}

void MprisService::seek(qint64 offsetMicroseconds) {
    controller_.seekTo(songTimer_.subsongPositionMs() + offsetMicroseconds / 1000);
}

// Only for the track that plays, and within its known length: a stale request is ignored.
void MprisService::setPosition(const QDBusObjectPath& track, qint64 positionMicroseconds) {
    const QVariant current = metadata().value(QStringLiteral("mpris:trackid"));
    if (!track_.loaded || current.value<QDBusObjectPath>() != track) return;
    if (positionMicroseconds < 0) return;
    if (track_.lengthMs && positionMicroseconds / 1000 > *track_.lengthMs) return;
    controller_.seekTo(positionMicroseconds / 1000);
}

void MprisService::openUri(const QString& uri) {
    const QUrl url(uri);
    if (!url.isLocalFile() || !openFile_) return;
    openFile_(QFile::encodeName(url.toLocalFile()));
}

void MprisService::raise() {
    mainWindow_.show();
    mainWindow_.raise();
    mainWindow_.activateWindow();
}

void MprisService::quit() { mainWindow_.close(); }

// A new file is another track; so is another subsong of it, announced as the step is made. The
// song state alone says which subsong plays: the subsong buttons change before a step is made
// and before a load is complete, so they never announce a track.
void MprisService::songChanged(SongChange change) {
    const SongState& song = controller_.song();
    if (change == SongChange::Loaded) {
        track_.loaded = song.loadError.isEmpty();
        track_.fileName = song.file;
        track_.song = song.info;
    } else if (change != SongChange::SubsongSelected || !track_.loaded ||
               song.subsong == track_.subsong) {
        return;  // a step at the last subsong stays on its track
    }
    nextTrack();
    propertiesChanged({{QStringLiteral("Metadata"), metadata()}});
    transportChanged();
}

// A new track id for the song state's subsong, with that subsong's own length.
void MprisService::nextTrack() {
    const SongState& song = controller_.song();
    track_.serial += 1;
    track_.subsong = song.subsong;
    track_.lengthMs =
        song.subsongLengthMs >= 0 ? std::optional<qint64>(song.subsongLengthMs) : std::nullopt;
}

// Start and Stop come through here, and the subsong buttons with every step.
void MprisService::transportChanged() {
    playbackStatusChanged();
    if (canGoPrevious() == lastCanGoPrevious_) return;
    lastCanGoPrevious_ = canGoPrevious();
    propertiesChanged({{QStringLiteral("CanGoPrevious"), lastCanGoPrevious_}});
}

void MprisService::playbackStatusChanged() {
    const QString status = playbackStatus();
    if (status == lastStatus_) return;
    lastStatus_ = status;
    propertiesChanged({{QStringLiteral("PlaybackStatus"), status}});
}

void MprisService::positionJumped(qint64 positionMs) {
    if (!registered_) return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kMprisObjectPath, kPlayerInterface, QStringLiteral("Seeked"));
    signal << qlonglong(positionMs * 1000);
    if (!bus_.send(signal)) qWarning("nebrik: cannot tell the desktop where the song plays now");
}

void MprisService::volumeMoved() { propertiesChanged({{QStringLiteral("Volume"), volume()}}); }

void MprisService::propertiesChanged(const QVariantMap& changed) {
    if (!registered_) return;
    QDBusMessage signal = QDBusMessage::createSignal(
        kMprisObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << kPlayerInterface << changed << QStringList();
    if (!bus_.send(signal)) qWarning("nebrik: cannot tell the desktop that the player changed");
}

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

void MprisRootAdaptor::Raise() { service_->raise(); }
void MprisRootAdaptor::Quit() { service_->quit(); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

void MprisPlayerAdaptor::Next() { service_->next(); }
void MprisPlayerAdaptor::Previous() { service_->previous(); }
void MprisPlayerAdaptor::Pause() { service_->pause(); }
void MprisPlayerAdaptor::Seek(qlonglong offset) { service_->seek(offset); }
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& track, qlonglong position) {
    service_->setPosition(track, position);
}
void MprisPlayerAdaptor::OpenUri(const QString& uri) { service_->openUri(uri); }
void MprisPlayerAdaptor::PlayPause() { service_->playPause(); }
void MprisPlayerAdaptor::Stop() { service_->stop(); }
void MprisPlayerAdaptor::Play() { service_->play(); }

}  // namespace nebrik
