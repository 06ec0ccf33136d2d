#include "windows/MprisService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QWidget>

#include "display/ImageSlider.h"
#include "playback/PlaybackController.h"

namespace nebrik {
namespace {

const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

}  // namespace

MprisService::MprisService(PlaybackController& controller, ImageSlider& volumeBar,
                           QWidget& mainWindow, QObject* parent)
    : QObject(parent), controller_(controller), volumeBar_(volumeBar), mainWindow_(mainWindow) {
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    lastPlaying_ = controller_.Playing();
    connect(&controller_, &PlaybackController::songLoaded, this, &MprisService::songLoaded);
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
    return qint64(controller_.songClockSeconds()) * 1000000;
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
void MprisService::next() { controller_.playNextPick(); }

void MprisService::raise() {
    mainWindow_.show();
    mainWindow_.raise();
    mainWindow_.activateWindow();
}

void MprisService::quit() { mainWindow_.close(); }

void MprisService::songLoaded() {
    track_.serial += 1;
    track_.loaded = controller_.LoadError().isEmpty();
    track_.fileName = controller_.LoadedFile();
    track_.subsong = controller_.CurrentSong();
    track_.song = controller_.SongInfo();
    track_.lengthMs = SubsongLengthMs(track_.fileName, track_.subsong);
    propertiesChanged({{QStringLiteral("Metadata"), metadata()}});
}

// Start, Stop and subsong steps all come through here.
void MprisService::transportChanged() {
    QVariantMap changed;
    if (controller_.Playing() != lastPlaying_) {
        lastPlaying_ = controller_.Playing();
        changed.insert(QStringLiteral("PlaybackStatus"), playbackStatus());
    }
    if (track_.loaded && controller_.CurrentSong() != track_.subsong) {
        track_.serial += 1;
        track_.subsong = controller_.CurrentSong();
        track_.lengthMs = SubsongLengthMs(track_.fileName, track_.subsong);
        changed.insert(QStringLiteral("Metadata"), metadata());
    }
    if (!changed.isEmpty()) propertiesChanged(changed);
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
