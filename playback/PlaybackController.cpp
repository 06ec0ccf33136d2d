#include "playback/PlaybackController.h"

#include <QFile>

#include "playback/HeaderInfo.h"
#include "playback/PlaylistAccess.h"
#include "playback/StreamProc.h"

namespace nebrik {

PlaybackController::PlaybackController(SapLibrary& sap, audio::AudioLibrary& audio,
                                       QObject* parent)
    : QObject(parent), sap_(sap), audio_(audio) {
    MarqueeText = QString(kMarqueeLeadBlanks, QLatin1Char(' ')) + kAppTitle;
    if (audio_.isInitialised()) VolumeLevel = audio_.volume();
}

void PlaybackController::LoadSong(const QByteArray& fileName) {
    StopBClick();
    const TSapMusicInfo* info = sap_.sapLoadMusicFile(fileName.constData());
    SongLoaded = true;
    LoadedFile = fileName;
    if (info == nullptr) {
        applyLoadFailure(fileName);
        return;
    }
    LoadError.clear();
    LoadWarning = QString::fromStdString(sap_.lastWarning());
    CurrentSong = info->DefaultSong;
    LastSong = info->SongCount == -1 ? 0 : info->SongCount - 1;
    if (LastSong < 0) LastSong = 0;
    if (CurrentSong == -1) CurrentSong = 0;
    if (CurrentSong > LastSong) CurrentSong = LastSong;
    if (CurrentSong < 0) CurrentSong = 0;
    SelectSong(0);
    fillSongInfo(SongInfo, info->HeaderText, info->Stereo);
    MonoImageIndex = SongInfo.Stereo ? 3 : 2;
    StereoImageIndex = SongInfo.Stereo ? 0 : 1;
    buildMarquee();
    if (!LoadWarning.isEmpty()) MarqueeText += QStringLiteral(" (") + LoadWarning + QLatin1Char(')');
    Q_EMIT songLoaded();
    updateCaptionAfterLoad();
}

// A file the decoder refuses leaves nothing of the previous song behind: the fields are
// cleared, the title says what went wrong, and Start stays idle until another file loads.
void PlaybackController::applyLoadFailure(const QByteArray& fileName) {
    LoadError = QString::fromStdString(sap_.lastError());
    if (LoadError.isEmpty()) LoadError = QStringLiteral("Cannot play ") + QFile::decodeName(fileName);
    LoadWarning.clear();
    CurrentSong = 0;
    LastSong = 0;
    SelectSong(0);
    SongInfo = TsongInfo{};
    MonoImageIndex = 3;
    StereoImageIndex = 1;
    MarqueeText = QString(kMarqueeLeadBlanks, QLatin1Char(' ')) + QStringLiteral("*** ERROR: ") +
                  LoadError + QStringLiteral(" ***");
    Q_EMIT songLoaded();
    Q_EMIT loadFailed(LoadError);
    updateCaptionAfterLoad();
}

void PlaybackController::buildMarquee() {
    QString text(kMarqueeLeadBlanks, QLatin1Char(' '));
    text += QStringLiteral("*** ");
    const int position = playlist_ ? playlist_->currentItemPosition() : -1;
    if (position >= 0) text += QString::number(position + 1) + QStringLiteral(". ");
    text += SongInfo.Author + QStringLiteral(" - ") + SongInfo.Title + QStringLiteral(" ***");
    MarqueeText = text;
}

void PlaybackController::updateCaptionAfterLoad() {
    if (RolledUp == 0) {
        caption_ = kAppTitle;
    } else if (!SongInfo.Title.isEmpty()) {
        caption_ = QStringLiteral(" Nebrik - ") + SongInfo.Title;
    } else {
        return;
    }
    Q_EMIT captionChanged(caption_);
}

void PlaybackController::SelectSong(int step) {
    if (step == 1 && CurrentSong < LastSong) ++CurrentSong;
    setTransport(startEnabled_, LastSong != 0 && CurrentSong > 0,
                 LastSong != 0 && CurrentSong < LastSong);
    if (step != 0) sap_.sapPlaySong(CurrentSong);
}

void PlaybackController::StartBClick() {
    if (!SongLoaded) {
        const QByteArray first = playlist_ ? playlist_->chooseFirstEntry() : QByteArray();
        if (first.isEmpty()) return;
        LoadSong(first);
    }
    if (!LoadError.isEmpty()) return;
    ResetSongClock();
    setTimers(true, true);
    audio_.start();
    StreamHandle = audio_.streamCreate(&StreamProc, &sap_);
    if (effectsHook_) effectsHook_(StreamHandle);
    audio_.streamPlay(StreamHandle, false);
    Playing = true;
    setTransport(false, prevEnabled_, nextEnabled_);
}

void PlaybackController::StopBClick() {
    audio_.stop();
    sap_.sapPlaySong(CurrentSong);
    Playing = false;
    setTransport(true, prevEnabled_, nextEnabled_);
    setTimers(analyserRunning_, false);
    ResetSongClock();
}

void PlaybackController::PrevBClick() { playNextPick(); }

bool PlaybackController::playNextPick() {
    QByteArray next;
    if (playlist_ == nullptr || !playlist_->pickNextEntry(next) || next.isEmpty()) return false;
    StopBClick();
    LoadSong(next);
    StartBClick();
    return true;
}

void PlaybackController::VolumeBarChange(int value) {
    VolumeLevel = value;
    audio_.setVolume(VolumeLevel);
}

void PlaybackController::ResetSongClock() {
    songClockSeconds_ = 0;
    Q_EMIT songClockChanged(songClockSeconds_);
}

void PlaybackController::songClockTick() {
    ++songClockSeconds_;
    Q_EMIT songClockChanged(songClockSeconds_);
}

void PlaybackController::setTransport(bool start, bool prev, bool next) {
    if (start == startEnabled_ && prev == prevEnabled_ && next == nextEnabled_) return;
    startEnabled_ = start;
    prevEnabled_ = prev;
    nextEnabled_ = next;
    Q_EMIT transportChanged();
}

void PlaybackController::setTimers(bool analyser, bool clock) {
    if (analyser == analyserRunning_ && clock == clockRunning_) return;
    analyserRunning_ = analyser;
    clockRunning_ = clock;
    Q_EMIT timersChanged();
}

}  // namespace nebrik
