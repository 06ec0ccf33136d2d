// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playing half of the player: loads SAP files through the decoder, steps subsongs, creates
// and starts the output stream, and publishes the song state (one value, SongState) and the
// transport state that the song timer, the presenter and the windows read. It knows nothing of
// how that state is shown, nor of the song clock (the song timer keeps it).
// GUI thread only; the stream's data callback (StreamProc) is the one piece that runs on the
// audio library's mixing thread.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

#include "audio/AudioLibrary.h"
#include "decoder/SapLibrary.h"
#include "playback/SongState.h"
#include "playback/SubsongPosition.h"

namespace nebrik {

class PlaylistAccess;

class PlaybackController : public QObject {
    Q_OBJECT
public:
    PlaybackController(SapLibrary& sap, audio::AudioLibrary& audio, QObject* parent = nullptr);

    void setPlaylist(PlaylistAccess* playlist) { playlist_ = playlist; }
    // Called with the new stream right after it is created and before it plays, so the wanted
    // effects go on it first.
    void setEffectsHook(std::function<void(audio::StreamHandle)> hook) {
        effectsHook_ = std::move(hook);
    }

    void LoadSong(const QByteArray& fileName);
    void SelectSong(int step);  // 0, +1, or -1 (the previous subsong)
    void previousSubsong() { SelectSong(-1); }
    // Goes to the 0-based subsong (held to the file's) as the subsong buttons would.
    void chooseSubsong(int subsong);
    // Pause holds the sound and the clock where they are; resume goes on from there. Only a song
    // that plays can be paused; Stop, a load and a failure end a pause.
    void pause();
    void resume();
    void togglePause();
    // Plays the current subsong on from `positionMs` after its beginning (the decoder runs
    // forward to it off the audio path; backwards it starts the subsong again). False when
    // nothing plays or the subsong cannot get there; the sound goes on as before then.
    bool seekTo(qint64 positionMs);
    void StartBClick();
    void StopBClick();
    void NextBClick() { SelectSong(+1); }
    void PrevBClick();
    // The volume slider's value (0..100) becomes the library's master volume, which holds it.
    void VolumeBarChange(int value);
    // Moves on to the next random pick and plays it (Prev, the song time limit and silence). A
    // pick that cannot be loaded is passed over at once, its error said on standard error and in
    // the next song's title, until one plays; when every entry of the list has failed, the player
    // stops there, on the last failure, instead of drawing them again. False when nothing was
    // found to play.
    bool playNextPick();
    // Loads the next random pick without playing it (a stopped player stays stopped). False when
    // the playlist has nothing to give.
    bool loadNextPick();

    // What is loaded and how it went; new with every songChanged.
    const SongState& song() const { return song_; }
    audio::StreamHandle StreamHandle() const { return streamHandle_; }
    // The periodic tick's part: a failure the mixing thread flagged since the last tick stops
    // the output and becomes the song's error.
    void checkRenderFailure();

    // Transport state.
    bool Playing() const { return playing_; }
    bool Paused() const { return paused_; }
    // Sound is heard: playing and not paused.
    bool soundRunning() const { return playing_ && !paused_; }
    bool startEnabled() const { return startEnabled_; }
    bool prevEnabled() const { return prevEnabled_; }
    bool nextEnabled() const { return nextEnabled_; }
    bool analyserRunning() const { return analyserRunning_; }
    bool clockRunning() const { return clockRunning_; }

Q_SIGNALS:
    void songChanged(SongChange change);  // song() is new
    void transportChanged();              // enabled states of Start, Prev, Next
    void timersChanged();                 // analyser (35 ms) or song clock (1 s) switched
    // The output started playing the current subsong from its beginning, or was halted (also by
    // a load or a failure while nothing played): the elapsed playing time starts from 0.
    void outputRestarted();
    // A pause began (true) or ended (false); the clock stands still meanwhile.
    void pausedChanged(bool paused);
    // The subsong plays on from this many milliseconds after its beginning.
    void positionJumped(qint64 positionMs);

private:
    void loadSong(const QByteArray& fileName, const QStringList& skipped);
    void setTransport(bool start, bool prev, bool next);
    void setTimers(bool analyser, bool clock);
    // Stops the output and the song clock; the decoder stays where it is.
    void haltOutput();
    void applyLoadFailure();
    void applySongFailure(const QString& message);
    QString startStream();

    SapLibrary& sap_;
    audio::AudioLibrary& audio_;
    PlaylistAccess* playlist_ = nullptr;
    std::function<void(audio::StreamHandle)> effectsHook_;

    audio::StreamHandle streamHandle_ = 0;
    SongState song_;

    bool playing_ = false;
    bool paused_ = false;
    bool startEnabled_ = true;
    bool prevEnabled_ = true;
    bool nextEnabled_ = true;
    bool analyserRunning_ = false;
    bool clockRunning_ = false;
};

}  // namespace nebrik
