// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/PlaybackController.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtDebug>
#include <algorithm>
#include <utility>

#include "playback/HeaderInfo.h"
#include "playback/PlaylistAccess.h"
#include "playback/StreamProc.h"

namespace nebrik {

PlaybackController::PlaybackController(SapLibrary& sap, audio::AudioLibrary& audio, QObject* parent)
    : QObject(parent), sap_(sap), audio_(audio) {}

void PlaybackController::LoadSong(const QByteArray& fileName) { loadSong(fileName, {}); }

void PlaybackController::loadSong(const QByteArray& fileName, const QStringList& skipped) {
    haltOutput();  // the old tune is replaced, so there is nothing to rewind
    const TSapMusicInfo* info = sap_.sapLoadMusicFile(fileName.constData());
    song_.loaded = true;
    song_.file = fileName;
    song_.entryPosition = playlist_ ? playlist_->currentItemPosition() : -1;
    song_.skipped = skipped;
    if (info == nullptr) {
        applyLoadFailure();
        return;
    }
    song_.loadError.clear();
    song_.songError.clear();
    song_.loadWarning = QString::fromStdString(sap_.lastWarning());
    int current = info->DefaultSong;
    int last = info->SongCount == -1 ? 0 : info->SongCount - 1;
    if (last < 0) last = 0;
    if (current == -1) current = 0;
    if (current > last) current = last;
    if (current < 0) current = 0;
    song_.subsong = current;
    song_.lastSubsong = last;
    SelectSong(0);
    fillSongInfo(song_.info, info->HeaderText, info->Stereo);
    Q_EMIT songChanged(SongChange::Loaded);
}

// A file the decoder refuses leaves nothing of the previous song behind: the fields are
// cleared, the error is kept for the title, and Start stays idle until another file loads.
void PlaybackController::applyLoadFailure() {
    song_.songError.clear();
    song_.loadError = QString::fromStdString(sap_.lastError());
    if (song_.loadError.isEmpty())
        song_.loadError = QStringLiteral("Cannot play ") + QFile::decodeName(song_.file);
    song_.loadWarning.clear();
    song_.entryPosition = -1;
    song_.subsong = 0;
    song_.lastSubsong = 0;
    SelectSong(0);
    song_.info = TsongInfo{};
    Q_EMIT songChanged(SongChange::Loaded);
}

void PlaybackController::SelectSong(int step) {
    const SubsongPosition position =
        SubsongPosition{song_.subsong, song_.lastSubsong}.stepped(step);
    if (step == -1 && position.CurrentSong == song_.subsong) return;  // the first plays already
    song_.subsong = position.CurrentSong;
    // Before the buttons change: whoever they tell reads a song state that is whole.
    song_.subsongLengthMs = song_.loadError.isEmpty() ? sap_.songLengthMs(song_.subsong) : -1;
    setTransport(startEnabled_, position.prevEnabled(), position.nextEnabled());
    if (step == 0) return;
    sap_.sapPlaySong(song_.subsong);
    const bool failed = sap_.songFailed();
    if (!failed) song_.songError.clear();
    Q_EMIT songChanged(SongChange::SubsongSelected);
    if (failed) applySongFailure(QString::fromStdString(sap_.lastWarning()));
}

// One step from the subsong next to it: the same path, buttons and announcement as a click.
void PlaybackController::chooseSubsong(int subsong) {
    if (!song_.loaded || !song_.loadError.isEmpty()) return;
    const int wanted = std::clamp(subsong, 0, song_.lastSubsong);
    if (wanted == song_.subsong) return;
    const bool fromBelow = wanted > 0;
    song_.subsong = fromBelow ? wanted - 1 : wanted + 1;
    SelectSong(fromBelow ? +1 : -1);
}

void PlaybackController::checkRenderFailure() {
    std::string why;
    if (sap_.takeRenderFailure(why)) applySongFailure(QString::fromStdString(why));
}

// Nothing would be heard while the clock ran on: the output stops and the reason is kept for
// the title; Start refuses this subsong until another one or another file is chosen.
void PlaybackController::applySongFailure(const QString& message) {
    if (playing_) haltOutput();  // a rewind would only start the failing subsong again
    song_.songError = message;
    Q_EMIT songChanged(SongChange::Failed);
}

void PlaybackController::StartBClick() {
    if (paused_) {
        resume();
        return;
    }
    if (!song_.loaded) {
        const QByteArray first = playlist_ ? playlist_->chooseFirstEntry() : QByteArray();
        if (first.isEmpty()) return;
        LoadSong(first);
    }
    if (!song_.playable()) return;
    const QString failure = startStream();
    if (!failure.isEmpty()) {
        // Nothing is heard: the song cannot play, as when its emulation fails.
        haltOutput();
        applySongFailure(failure);
        return;
    }
    Q_EMIT outputRestarted();
    setTimers(true, true);
    playing_ = true;
    setTransport(false, prevEnabled_, nextEnabled_);
}

// The output runs, a new stream carries the decoder's sound with the wanted effects on it, and
// it plays. Returns why not, or an empty text.
QString PlaybackController::startStream() {
    const auto failed = [this](const char* what) -> QString {
        return QString::fromUtf8(what) + QStringLiteral(": ") +
               QString::fromStdString(audio_.lastError());
    };
    if (!audio_.start()) return failed("Cannot start the sound output");
    streamHandle_ = audio_.streamCreate(&StreamProc, &sap_);
    if (streamHandle_ == 0) return failed("Cannot create the output stream");
    if (effectsHook_) effectsHook_(streamHandle_);
    if (!audio_.streamPlay(streamHandle_, false)) return failed("Cannot play the output stream");
    return {};
}

void PlaybackController::StopBClick() {
    haltOutput();
    sap_.sapPlaySong(song_.subsong);
}

void PlaybackController::haltOutput() {
    audio_.stop();
    playing_ = false;
    if (std::exchange(paused_, false)) Q_EMIT pausedChanged(false);
    setTransport(true, prevEnabled_, nextEnabled_);
    setTimers(analyserRunning_, false);
    Q_EMIT outputRestarted();
}

void PlaybackController::PrevBClick() { playNextPick(); }

// While paused, Start resumes: it is enabled again so a click on it does.
void PlaybackController::pause() {
    if (!playing_ || paused_) return;
    audio_.pause();
    paused_ = true;
    setTimers(false, false);
    setTransport(true, prevEnabled_, nextEnabled_);
    Q_EMIT pausedChanged(true);
}

void PlaybackController::resume() {
    if (!paused_) return;
    audio_.resume();
    paused_ = false;
    setTimers(true, true);
    setTransport(false, prevEnabled_, nextEnabled_);
    Q_EMIT pausedChanged(false);
}

void PlaybackController::togglePause() {
    if (paused_)
        resume();
    else
        pause();
}

bool PlaybackController::seekTo(qint64 positionMs) {
    if (!playing_ || !song_.playable()) return false;
    const qint64 target = std::max<qint64>(positionMs, 0);
    if (!sap_.sapSeek(target)) {
        qWarning("nebrik: cannot seek: %s", sap_.lastWarning().c_str());
        return false;
    }
    Q_EMIT positionJumped(target);
    return true;
}

// Unattended play must not stand at an entry that cannot play: nothing would ever move on from a
// stopped player. The random order draws every entry within two rounds of its pool (what is left
// of this round, then a whole new one), so a list whose every entry fails is known within twice
// its length in picks.
bool PlaybackController::playNextPick() {
    if (playlist_ == nullptr) return false;
    const int maxPicks = 2 * std::max(playlist_->entryCount(), 1);
    QSet<int> failedEntries;
    QStringList skipped;
    for (int pick = 1;; ++pick) {
        QByteArray next;
        if (!playlist_->pickNextEntry(next) || next.isEmpty()) return false;
        loadSong(next, skipped);
        if (song_.loadError.isEmpty()) {
            StartBClick();
            return true;
        }
        qWarning("nebrik: %s: %s; moving on to the next pick", next.constData(),
                 qUtf8Printable(song_.loadError));
        skipped.append(QFileInfo(QFile::decodeName(next)).fileName() + QStringLiteral(": ") +
                       song_.loadError);
        failedEntries.insert(playlist_->currentItemPosition());
        if (failedEntries.size() >= playlist_->entryCount() || pick >= maxPicks) {
            qWarning("nebrik: no entry of the playlist can play; the player stops");
            return false;
        }
    }
}

bool PlaybackController::loadNextPick() {
    QByteArray next;
    if (playlist_ == nullptr || !playlist_->pickNextEntry(next) || next.isEmpty()) return false;
    LoadSong(next);
    return true;
}

// The library holds the volume; the slider only moves it.
void PlaybackController::VolumeBarChange(int value) {
    if (!audio_.setVolume(value))
        qWarning("nebrik: the volume stays: %s", audio_.lastError().c_str());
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
