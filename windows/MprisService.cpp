#include "windows/MprisService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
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
    lastPlaying_ = controller_.Playing();
    connect(&controller_, &PlaybackController::songChanged, this, &MprisService::songChanged);
    connect(&controller_, &PlaybackController::transportChanged, this,
            &MprisService::transportChanged);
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

QString MprisService::playbackStatus() const { return MprisPlaybackStatus(controller_.Playing()); }

double MprisService::volume() const { return MprisVolume(volumeBar_.value()); }

// Through the slider, so the player's own volume path (and its display) follows.
void MprisService::setVolume(double value) {
    volumeBar_.setValue(SliderVolume(value, volumeBar_.step()));
}

qint64 MprisService::positionMicroseconds() const {
    return qint64(songTimer_.songClockSeconds()) * 1000000;
}

void MprisService::play() {
    if (!controller_.Playing()) controller_.StartBClick();
}

void MprisService::stop() { controller_.StopBClick(); }

void MprisService::playPause() {
    if (controller_.Playing())
        stop();
    else
        play();
}

// Moves on to another playlist entry, as the song timer does.
// Moves on to another playlist entry, as the song timer does; with none there is nothing to do.
void MprisService::next() { (void)controller_.playNextPick(); }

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
}

// A new track id for the song state's subsong, with that subsong's own length.
void MprisService::nextTrack() {
    const SongState& song = controller_.song();
    track_.serial += 1;
    track_.subsong = song.subsong;
    track_.lengthMs =
        song.subsongLengthMs >= 0 ? std::optional<qint64>(song.subsongLengthMs) : std::nullopt;
}

// Start and Stop come through here.
void MprisService::transportChanged() {
    if (controller_.Playing() == lastPlaying_) return;
    lastPlaying_ = controller_.Playing();
    propertiesChanged({{QStringLiteral("PlaybackStatus"), playbackStatus()}});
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
void MprisPlayerAdaptor::PlayPause() { service_->playPause(); }
void MprisPlayerAdaptor::Stop() { service_->stop(); }
void MprisPlayerAdaptor::Play() { service_->play(); }

}  // namespace nebrik
