// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player without its windows: it owns the decoder, the audio library, the playlist model and
// its selection, the playback controller, the song presenter, the file intake, the options with
// the song timer built from them, the three tickers and the shutdown, and wires them together.
// The main window takes one and shows it; it tells the player only what the player cannot know
// (whether the analyser and the title can be seen). Links QtCore only, so everything here is
// tested without a widget. GUI thread only.
#include <QByteArray>
#include <QItemSelectionModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/player/AnalyserTicker.h"
#include "app/player/MarqueeTicker.h"
#include "app/player/Shutdown.h"
#include "app/player/SilenceLookBack.h"
#include "app/player/SongClockTicker.h"
#include "app/player/TickPlan.h"
#include "audio/AudioLibrary.h"
#include "decoder/SapLibrary.h"
#include "playback/FileIntake.h"
#include "playback/PlaybackController.h"
#include "playback/PlaylistBridge.h"
#include "playback/PlaylistTitles.h"
#include "playback/Settings.h"
#include "playback/SongPresenter.h"
#include "playback/SongTimer.h"
#include "playback/StoredOptions.h"
#include "playlist/PlaylistModel.h"

namespace nebrik {

class Player : public QObject {
    Q_OBJECT
public:
    struct Setup {
        audio::AudioLibrary::Options audio;
        // What the settings file gave, the decoder engine included. Without it the options keep
        // their defaults, the default engine plays, and nothing is written back at the end, so a
        // file the program could not use stays as it is.
        std::optional<StoredSettings> settings;
        // Where the entries' titles are kept between runs; empty: for this run only.
        std::string titleCachePath = {};
    };
    // The program's own: an output that opens the default device when there is one (without, the
    // player goes on and opens it when one appears), and the settings given.
    static Setup programSetup(std::optional<StoredSettings> settings = std::nullopt);

    explicit Player(const Setup& setup, QObject* parent = nullptr);
    // Shuts down unless that already happened.
    ~Player() override;

    // What went wrong while the player was set up (no decoder, no sound output), in words for an
    // error box each; the rest of the player works all the same.
    const QStringList& startupProblems() const { return startupProblems_; }

    // The decoding library, with the engine the settings chose.
    const SapLibrary& decoder() const { return sap_; }
    PlaybackController& controller() { return controller_; }
    const PlaybackController& controller() const { return controller_; }
    SongPresenter& presenter() { return presenter_; }
    FileIntake& intake() { return intake_; }
    PlaylistModel& playlist() { return playlist_; }
    QItemSelectionModel& playlistSelection() { return playlistSelection_; }
    PlayerOptions& options() { return options_; }
    const SongTimer& songTimer() const { return songTimer_; }
    // The song time set in the preferences: it applies at once and is kept in the settings file.
    void setSongTimeLimit(double days);
    audio::AudioLibrary& audio() { return audio_; }
    const AnalyserTicker& analyserTicker() const { return analyserTicker_; }
    const SongClockTicker& songClockTicker() const { return songClockTicker_; }
    const MarqueeTicker& marqueeTicker() const { return marqueeTicker_; }
    // What runs now, by whether the window can be seen and the silence option.
    const TickPlan& tickPlan() const { return tickPlan_; }
    const SilenceLookBack& silenceLookBack() const { return silenceLookBack_; }
    const Shutdown& shutdown() const { return shutdown_; }

    // What the last run left to remember (nothing without a settings file).
    const PlayerMemory& rememberedAtStart() const { return remembered_; }
    // Asked, when the settings are written, for what the windows know (volume, effects, their
    // places); the player adds the entry and subsong that played last itself.
    void setMemoryCollector(std::function<void(PlayerMemory&)> collect) {
        collectMemory_ = std::move(collect);
    }
    // Files opened from outside join the playlist instead of replacing it; kept in the settings.
    void setAddOpenedFiles(bool on);
    // Start-up without a file: the entry and subsong that played last are loaded, stopped, when
    // the playlist still holds that file.
    void returnToLastPlace();
    // Seeks within the subsong that plays, `deltaMs` from where it is now (back when negative).
    void seekBy(qint64 deltaMs);
    // An entry chosen in the playlist window: it is loaded and played.
    void playEntry(const QByteArray& fileName);
    // These files are about to go to the trash: when one of them is loaded, it stops first.
    void filesAboutToGo(const QList<QByteArray>& fileNames);
    // Whether the analyser and the scrolling title can be seen: they are only drawn then, while
    // the counting (silence, clock, limits) goes on. Out of sight only what the listener needs
    // runs (TickPlan); back in sight everything runs again at once.
    void setShown(bool shown);
    // Takes the periodic work the window's visibility and the silence option call for now
    // (also done on every title tick, so an option changed out of sight is followed).
    void followTickPlan();
    // The one way out: the tickers stop, then the shutdown sequence runs; later calls do nothing.
    void shutDown();

Q_SIGNALS:
    // The song clock's whole seconds, at every reset and every tick.
    void songClockChanged(qint64 seconds);
    // The analyser's frame is due (only while it can be seen).
    void analyserFrameDue(const float* fft);
    // The scrolling title's step is due (only while it can be seen).
    void marqueeStepDue();
    // The settings could not be written at the end; the shutdown goes on.
    void settingsNotWritten(const QString& error);

private:
    void chooseEngine(const std::optional<StoredSettings>& settings);
    void openSoundOutput(const audio::AudioLibrary::Options& options);
    void applySettings(const std::optional<StoredSettings>& settings);
    void wireSong();
    void wireTickers();
    void followTimers();
    void followPause(bool paused);
    void analyserTick(const float* fft);
    void songClockTick();
    void marqueeTick();
    void followSoundDevice();
    void followSilenceLookBack();
    QString writeSettings();
    PlayerMemory memoryToKeep() const;

    SapLibrary sap_;
    audio::AudioLibrary audio_;
    QStringList startupProblems_;
    PlaylistModel playlist_;
    QItemSelectionModel playlistSelection_{&playlist_};
    PlaylistBridge playlistBridge_{playlist_};
    StoredOptions options_;
    bool writesSettings_ = false;
    bool songTimeSet_ = false;  // by the user: the settings file keeps it
    PlayerMemory remembered_;
    std::function<void(PlayerMemory&)> collectMemory_;
    PlaybackController controller_{sap_, audio_};
    SongPresenter presenter_{controller_};
    FileIntake intake_{controller_, playlist_, &playlistSelection_};
    PlaylistTitles titles_{playlist_};  // authors, titles and lengths read off the GUI thread
    // Clock, limits and silence: when to move on.
    SongTimer songTimer_{options_, [this] { return controller_.playNextPick(); }};
    AnalyserTicker analyserTicker_{audio_, controller_};  // 35 ms: spectrum, silence, analyser
    SongClockTicker songClockTicker_;                     // 1 s while playing: song clock
    MarqueeTicker marqueeTicker_;  // 250 ms: scrolling title, silence countdown, sound device
    bool shown_ = true;
    TickPlan tickPlan_;
    SilenceLookBack silenceLookBack_{audio_, controller_, songTimer_};  // out of sight
    Shutdown shutdown_{audio_, sap_, playlist_};
};

}  // namespace nebrik
