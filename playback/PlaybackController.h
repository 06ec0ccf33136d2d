#pragma once
// The playing half of the main window: loads SAP files through the decoder, steps subsongs,
// creates and starts the output stream, and keeps the playback state the display shows.
// GUI thread only; the stream's data callback (StreamProc) is the one piece that runs on the
// audio library's mixing thread.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

#include "audio/AudioLibrary.h"
#include "playback/SapLibrary.h"
#include "playlist/SongInfo.h"

namespace nebrik {

class PlaylistAccess;

inline const QString kAppTitle = QStringLiteral(" Nebrik v 1.73 by Dovan");
inline constexpr int kMarqueeLeadBlanks = 30;

class PlaybackController : public QObject {
    Q_OBJECT
public:
    PlaybackController(SapLibrary& sap, audio::AudioLibrary& audio, QObject* parent = nullptr);

    void setPlaylist(PlaylistAccess* playlist) { playlist_ = playlist; }
    // Called with the new stream right after it is created and before it plays, so the wanted
    // effects go on it first.
    void setEffectsHook(std::function<void(audio::StreamHandle)> hook) { effectsHook_ = std::move(hook); }

    void LoadSong(const QByteArray& fileName);
    void SelectSong(int step);  // 0 or +1
    void StartBClick();
    void StopBClick();
    void NextBClick() { SelectSong(+1); }
    void PrevBClick();
    void VolumeBarChange(int value);
    // Moves on to the next random pick and plays it (Prev, the song time limit and silence).
    bool playNextPick();
    // Roll-up state, set by the main window; it decides the caption after a load.
    void setRolledUp(bool rolledUp) { RolledUp = rolledUp ? 1 : 0; }

    // Elapsed playing time of the current song, in whole seconds.
    void ResetSongClock();
    void songClockTick();
    int songClockSeconds() const { return songClockSeconds_; }

    // Playback state (read by the windows).
    audio::StreamHandle StreamHandle = 0;
    int CurrentSong = 0;
    int LastSong = 0;
    bool SongLoaded = false;
    bool Playing = false;
    int RolledUp = 0;
    TsongInfo SongInfo;
    QByteArray LoadedFile;  // the file of the last load, as given (also when it failed)
    QString MarqueeText;
    int MonoImageIndex = 3;
    int StereoImageIndex = 1;
    int VolumeLevel = 100;
    // Why the loaded file cannot play (empty when it can); nothing plays while it is set.
    QString LoadError;
    QString LoadWarning;

    bool startEnabled() const { return startEnabled_; }
    bool prevEnabled() const { return prevEnabled_; }
    bool nextEnabled() const { return nextEnabled_; }
    bool analyserRunning() const { return analyserRunning_; }
    bool clockRunning() const { return clockRunning_; }
    const QString& caption() const { return caption_; }

Q_SIGNALS:
    void transportChanged();          // enabled states of Start, Prev, Next
    void timersChanged();             // analyser (35 ms) or song clock (1 s) switched
    void songLoaded();                // SongInfo, indicators and MarqueeText are new
    void captionChanged(const QString& caption);
    void songClockChanged(int seconds);
    void loadFailed(const QString& message);

private:
    void setTransport(bool start, bool prev, bool next);
    void setTimers(bool analyser, bool clock);
    void applyLoadFailure(const QByteArray& fileName);
    void buildMarquee();
    void updateCaptionAfterLoad();

    SapLibrary& sap_;
    audio::AudioLibrary& audio_;
    PlaylistAccess* playlist_ = nullptr;
    std::function<void(audio::StreamHandle)> effectsHook_;
    bool startEnabled_ = true;
    bool prevEnabled_ = true;
    bool nextEnabled_ = true;
    bool analyserRunning_ = false;
    bool clockRunning_ = false;
    int songClockSeconds_ = 0;
    QString caption_ = kAppTitle;
};

}  // namespace nebrik
