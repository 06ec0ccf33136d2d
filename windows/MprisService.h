// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player on the desktop's media controls: the MPRIS 2 interfaces (org.mpris.MediaPlayer2
// and its Player) on the session bus under org.mpris.MediaPlayer2.nebrik, so that media keys,
// lock screens and playerctl can start, stop and skip, and read what plays. Without a session
// bus the player simply has none of this. GUI thread only.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "playback/SongState.h"
#include "windows/MprisTrack.h"

class QWidget;

namespace nebrik {

class ImageSlider;
class PlaybackController;
class SongTimer;

inline const QString kMprisServiceName = QStringLiteral("org.mpris.MediaPlayer2.nebrik");
inline const QString kMprisObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");

class MprisService : public QObject {
    Q_OBJECT
public:
    // All four must outlive the service. The track is the controller's song state; the position
    // is the song timer's clock.
    MprisService(PlaybackController& controller, const SongTimer& songTimer, ImageSlider& volumeBar,
                 QWidget& mainWindow, QObject* parent = nullptr);

    // Puts the interfaces on the bus under the player's name; false when there is no bus or
    // the name is taken (the player then goes on without).
    bool registerOn(QDBusConnection bus);

    // What the Player interface reports and does.
    QString playbackStatus() const;
    QVariantMap metadata() const { return MprisMetadata(track_); }
    double volume() const;
    void setVolume(double value);
    qint64 positionMicroseconds() const;
    void play();
    void pause();
    void stop();
    void playPause();
    void next();
    void previous();
    bool canGoPrevious() const;
    void seek(qint64 offsetMicroseconds);
    void setPosition(const QDBusObjectPath& track, qint64 positionMicroseconds);
    // A local file is taken as a file handed over from outside; other schemes are ignored.
    void openUri(const QString& uri);
    // Where a file handed over from outside goes: the player's own hand-off.
    void setOpenFile(std::function<void(const QByteArray&)> open) { openFile_ = std::move(open); }
    // The root interface.
    void raise();
    void quit();

    const MprisTrack& track() const { return track_; }

private:
    void songChanged(SongChange change);
    void nextTrack();
    void transportChanged();
    void playbackStatusChanged();
    void positionJumped(qint64 positionMs);
    void volumeMoved();
    void propertiesChanged(const QVariantMap& changed);

    PlaybackController& controller_;
    const SongTimer& songTimer_;
    ImageSlider& volumeBar_;
    QWidget& mainWindow_;
    MprisTrack track_;
    QString lastStatus_;
    bool lastCanGoPrevious_ = false;
    std::function<void(const QByteArray&)> openFile_;
    QDBusConnection bus_{QString()};
    bool registered_ = false;
};

// org.mpris.MediaPlayer2
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisService* service);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Nebrik"); }
    QString DesktopEntry() const { return QStringLiteral("nebrik"); }
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList SupportedMimeTypes() const {
        return {QStringLiteral("audio/x-sap"), QStringLiteral("audio/x-nebrik-playlist")};
    }

public Q_SLOTS:
    void Raise();
    void Quit();

private:
    MprisService* service_;
};

// org.mpris.MediaPlayer2.Player. Previous steps back a subsong when there is one before; Next
// moves on to another playlist entry.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    explicit MprisPlayerAdaptor(MprisService* service);

    QString PlaybackStatus() const { return service_->playbackStatus(); }
    double Rate() const { return 1.0; }
    void setRate(double) {}
    QVariantMap Metadata() const { return service_->metadata(); }
    double Volume() const { return service_->volume(); }
    void setVolume(double value) { service_->setVolume(value); }
    qlonglong Position() const { return service_->positionMicroseconds(); }
    bool CanGoNext() const { return true; }
    bool CanGoPrevious() const { return service_->canGoPrevious(); }
    bool CanPlay() const { return true; }
    bool CanPause() const { return true; }
    bool CanSeek() const { return true; }
    bool CanControl() const { return true; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& track, qlonglong position);
    void OpenUri(const QString& uri);

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    MprisService* service_;
};

}  // namespace nebrik
