// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/player/Player.h"

#include <QtDebug>
#include <span>

namespace nebrik {

Player::Setup Player::programSetup(std::optional<StoredSettings> settings) {
    Setup setup;
    setup.audio.deviceOptional = true;
    setup.audio.deviceBufferFrames = 2048;
    setup.settings = std::move(settings);
    setup.titleCachePath = TitleCache::defaultPath();
    return setup;
}

// Every step runs even when an earlier one failed, so the player always comes up complete.
Player::Player(const Setup& setup, QObject* parent) : QObject(parent) {
    chooseEngine(setup.settings);
    titles_.setCachePath(setup.titleCachePath);
    if (!sap_.LoadSapLibrary())
        startupProblems_.append(QStringLiteral("Cannot create the SAP decoder: ") +
                                QString::fromStdString(sap_.lastError()));
    openSoundOutput(setup.audio);
    applySettings(setup.settings);
    controller_.setPlaylist(&playlistBridge_);
    wireSong();
    wireTickers();
    shutdown_.setSettingsWriter([this] { return writeSettings(); });
    marqueeTicker_.start();
}

Player::~Player() { shutDown(); }

// The engine the settings file names; the settings reader has already said so when it named one
// that does not exist, and the library keeps its default then.
void Player::chooseEngine(const std::optional<StoredSettings>& settings) {
    if (!settings || !settings->engine) return;
    if (!sap_.selectEngine(*settings->engine))
        qWarning("nebrik: no decoder engine is called \"%s\"; the default engine %s plays",
                 settings->engine->c_str(), sap_.engineName().c_str());
}

// Without a sound device the player still works (playlist, display, clock); it says so once
// and opens the output when a device appears.
void Player::openSoundOutput(const audio::AudioLibrary::Options& options) {
    if (!audio_.init(options) || !audio_.start())
        startupProblems_.append(QStringLiteral("No sound output: ") +
                                QString::fromStdString(audio_.lastError()));
    else if (options.openDevice && !audio_.hasDevice())
        startupProblems_.append(QStringLiteral("No sound output: ") +
                                QString::fromStdString(audio_.deviceError()));
}

void Player::applySettings(const std::optional<StoredSettings>& settings) {
    if (!settings) return;
    ApplySettings(*settings, options_);
    songTimer_.setSongTimeLimit(settings->songTimeLimit);
    remembered_ = settings->memory;
    intake_.setAddsOpenedFiles(remembered_.addOpenedFiles.value_or(false));
    writesSettings_ = true;
}

void Player::setSongTimeLimit(double days) {
    songTimer_.setSongTimeLimit(days);
    songTimeSet_ = true;
}

// The song timer follows the song state and alone keeps the clock: it starts from 0 whenever the
// output starts or halts, and every change of it is told once.
void Player::wireSong() {
    connect(&intake_, &FileIntake::playlistUnreadable, &presenter_, &SongPresenter::showError);
    connect(&controller_, &PlaybackController::songChanged, this,
            [this](SongChange change) { songTimer_.follow(controller_.song(), change); });
    connect(&controller_, &PlaybackController::outputRestarted, this,
            [this] { songTimer_.ResetSongClock(); });
    connect(&controller_, &PlaybackController::pausedChanged, this, &Player::followPause);
    connect(&controller_, &PlaybackController::positionJumped, this, [this](qint64 positionMs) {
        const int nextSecondInMs = songTimer_.jumpTo(positionMs);
        if (songClockTicker_.isTicking()) songClockTicker_.runOnIn(nextSecondInMs);
    });
    songTimer_.setClockListener([this](std::int64_t seconds) { Q_EMIT songClockChanged(seconds); });
}

void Player::wireTickers() {
    connect(&analyserTicker_, &AnalyserTicker::spectrumFetched, this, &Player::analyserTick);
    connect(&analyserTicker_, &AnalyserTicker::frameDue, this, &Player::analyserFrameDue);
    connect(&songClockTicker_, &SongClockTicker::secondElapsed, this, &Player::songClockTick);
    connect(&marqueeTicker_, &MarqueeTicker::ticked, this, &Player::marqueeTick);
    connect(&marqueeTicker_, &MarqueeTicker::stepDue, this, &Player::marqueeStepDue);
    connect(&controller_, &PlaybackController::timersChanged, this, &Player::followTimers);
    // Another song, or the output started or halted: the sound before it is not this song's.
    connect(&controller_, &PlaybackController::songChanged, this, [this] {
        if (silenceLookBack_.isRunning()) silenceLookBack_.start();
    });
    connect(&controller_, &PlaybackController::outputRestarted, this, [this] {
        if (silenceLookBack_.isRunning()) silenceLookBack_.start();
    });
}

// The clock stands still within its second while paused and goes on from there.
void Player::followPause(bool paused) {
    if (paused) {
        songTimer_.holdClock();
        return;
    }
    const int nextSecondInMs = songTimer_.releaseClock();
    if (songClockTicker_.isTicking()) songClockTicker_.runOnIn(nextSecondInMs);
}

void Player::followTimers() {
    analyserTicker_.setRunning(controller_.analyserRunning());
    songClockTicker_.setRunning(controller_.clockRunning());
}

// Awake for the analyser anyway: the clock and the title take a tick that falls due before the
// next analyser tick now, instead of a wake-up of their own. The analyser's period is its
// interval plus the tick's own run, hence the few milliseconds more.
void Player::analyserTick(const float* fft) {
    songTimer_.testSpectrumForSilence(std::span(fft, audio::kFftMagnitudes + 1),
                                      controller_.soundRunning());
    constexpr int kSlackMs = AnalyserTicker::kIntervalMs + 5;
    songClockTicker_.takeIfDueWithin(kSlackMs);
    marqueeTicker_.takeIfDueWithin(kSlackMs);
}

// A tune that stopped the emulation since the last second stops the output; the clock moves on
// and the limits apply.
void Player::songClockTick() {
    controller_.checkRenderFailure();
    songTimer_.clockTick();
    if (tickPlan_.clockCarriesTitleTick)
        marqueeTicker_.takeIfDueWithin(SongClockTicker::kIntervalMs);
}

// The title's tick also counts silence down (out of sight, after the silence test has looked back
// over the sound heard since the last tick) and takes the sound device's comings and goings.
void Player::marqueeTick() {
    followTickPlan();
    followSoundDevice();
    silenceLookBack_.look();
    songTimer_.marqueeTick(controller_.soundRunning());
}

// A device pulled out or plugged in: the library reopens the output and the song goes on.
void Player::followSoundDevice() {
    if (audio_.pollDeviceEvents() == audio::AudioLibrary::DeviceChange::Lost)
        qWarning("nebrik: the sound device is gone: %s", audio_.deviceError().c_str());
}

void Player::setAddOpenedFiles(bool on) {
    intake_.setAddsOpenedFiles(on);
    remembered_.addOpenedFiles = on;
}

// The remembered position first, so a list holding the file twice comes back on the same row.
void Player::returnToLastPlace() {
    if (!remembered_.lastFile) return;
    const QByteArray file = QByteArray::fromStdString(*remembered_.lastFile);
    int row = -1;
    if (remembered_.lastEntry && playlist_.FileNameAt(*remembered_.lastEntry) == file)
        row = *remembered_.lastEntry;
    for (int r = 0; r < playlist_.Count() && row < 0; ++r)
        if (playlist_.FileNameAt(r) == file) row = r;
    if (row < 0) return;
    const std::optional<QByteArray> chosen = playlist_.ChooseEntry(false, row);
    if (!chosen) return;
    playlistSelection_.select(playlist_.index(row, 0), QItemSelectionModel::ClearAndSelect);
    controller_.LoadSong(*chosen);
    if (remembered_.lastSubsong) controller_.chooseSubsong(*remembered_.lastSubsong);
}

// What played last is kept unless nothing playable has been loaded since the start.
PlayerMemory Player::memoryToKeep() const {
    PlayerMemory memory = remembered_;
    if (collectMemory_) collectMemory_(memory);
    const SongState& song = controller_.song();
    if (song.loaded && song.loadError.isEmpty()) {
        memory.lastFile = song.file.toStdString();
        memory.lastEntry =
            song.entryPosition >= 0 ? std::optional(song.entryPosition) : std::nullopt;
        memory.lastSubsong = song.subsong;
    }
    return memory;
}

void Player::seekBy(qint64 deltaMs) {
    (void)controller_.seekTo(songTimer_.subsongPositionMs() + deltaMs);
}

void Player::playEntry(const QByteArray& fileName) {
    controller_.LoadSong(fileName);
    controller_.StartBClick();
}

void Player::filesAboutToGo(const QList<QByteArray>& fileNames) {
    if (fileNames.contains(controller_.song().file)) controller_.StopBClick();
}

void Player::setShown(bool shown) {
    shown_ = shown;
    analyserTicker_.setShown(shown);
    marqueeTicker_.setShown(shown);
    followTickPlan();
}

void Player::followTickPlan() {
    const TickPlan plan = TickPlan::forPlayer(shown_, options_.silenceDetection());
    if (plan == tickPlan_) return;
    tickPlan_ = plan;
    marqueeTicker_.setIntervalMs(plan.titleIntervalMs);
    followSilenceLookBack();
}

// Back in sight, the sound heard since the last look is tested before the analyser takes over.
void Player::followSilenceLookBack() {
    if (tickPlan_.silenceTestLooksBack) {
        if (!silenceLookBack_.isRunning()) silenceLookBack_.start();
        return;
    }
    silenceLookBack_.look();
    silenceLookBack_.stop();
}

void Player::shutDown() {
    if (shutdown_.hasRun()) return;
    analyserTicker_.setRunning(false);
    songClockTicker_.setRunning(false);
    marqueeTicker_.stop();
    // Each step that fails is said on standard error by the sequence itself.
    shutdown_.run();
}

// A file that cannot be written is said once, by whoever listens; the shutdown goes on.
QString Player::writeSettings() {
    if (!writesSettings_) return {};
    const PlayerMemory memory = memoryToKeep();
    const SettingsWriteResult saved = SaveSettings(
        settingsFilePath(), options_,
        songTimeSet_ ? std::optional(songTimer_.SongTimeLimit()) : std::nullopt, &memory);
    if (saved.ok()) return {};
    Q_EMIT settingsNotWritten(QString::fromStdString(saved.error));
    return QString::fromStdString(saved.error + ": " + saved.reason);
}

}  // namespace nebrik
