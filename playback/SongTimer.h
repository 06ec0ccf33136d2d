// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The song timer: the elapsed playing time (the song clock, which only it resets and tells), the
// song time limit, the song's own length and the silence test, which together decide when the
// player moves on to the playlist's next pick by itself. The player's three tickers drive it; it
// reads the options through PlayerOptions, follows the controller's song state and moves on
// through the callback it is given. GUI thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "playback/PlayerOptions.h"
#include "playback/SongState.h"

namespace nebrik {

class SongTimer {
public:
    static constexpr int kSilenceCountdownStart = 6;
    // Bins 0..500 of the spectrum: what the silence test looks at.
    static constexpr std::size_t kSilenceBins = 501;
    static constexpr double kSilenceScale = 500.0;

    // Milliseconds of a clock that never goes back (the program's steady clock unless a test
    // gives its own): where in the song clock's second a subsong began.
    using MonotonicMs = std::function<std::int64_t()>;

    // `moveOn` draws the next entry and, when there is one, loads and plays it; it returns false
    // when the playlist has nothing to give.
    SongTimer(const PlayerOptions& options, std::function<bool()> moveOn,
              MonotonicMs monotonicMs = {});

    // (time * 86400 + seconds) / 86400: a date-time value (days) moved on by whole seconds.
    static double AddSeconds(std::int64_t seconds, double time);
    // One bin's share of the silence sum: |magnitude * 500| rounded half to even, low 16 bits.
    static std::uint16_t silenceUnits(double magnitude);

    // Told the clock's whole seconds at every reset and every tick: the one way the clock is shown.
    void setClockListener(std::function<void(std::int64_t seconds)> listener) {
        clockListener_ = std::move(listener);
    }

    // Start and Stop: the clock goes back to 0 and the subsong's length is counted anew from it.
    void ResetSongClock();
    double SongClock() const { return songClock_; }
    double SongTimeLimit() const { return songTimeLimit_; }
    void setSongTimeLimit(double days) { songTimeLimit_ = days; }
    // A pause: the clock stands still within its second until released, which returns the
    // milliseconds left until its next whole second.
    void holdClock();
    int releaseClock();
    // The subsong plays on from `positionMs` after its beginning: the clock shows that place.
    // Returns the milliseconds until the clock's next whole second.
    int jumpTo(std::int64_t positionMs);
    // Milliseconds since the current subsong began, on the song clock.
    std::int64_t subsongPositionMs() const { return clockPositionMs() - subsongStartMs_; }

    // A file was loaded (its subsong is the current one): nothing silent has been seen of it.
    // `lengthMs` is the subsong's own length, or -1 when the file gives none.
    void songLoaded(int lengthMs);
    // Another subsong of the same file began; the clock runs on, and the subsong's own length
    // counts from this moment, not from the clock's last whole second.
    void subsongSelected(int lengthMs);
    // The controller's song state changed: a new file or another subsong is counted as above.
    void follow(const SongState& song, SongChange change);

    // The silence test of one spectrum frame (at least kSilenceBins values): true when silent,
    // which is counted. Always false while silence detection is off.
    bool CheckSilence(std::span<const float> spectrum);

    // The silence test of the spectrum the analyser fetched (every 35 ms): true when the frame
    // counted as silent; a frame with sound starts the silence countdown anew. Only a playing
    // song is tested: while stopped nothing counts as silence, so Stop never leads to another
    // song.
    bool testSpectrumForSilence(std::span<const float> spectrum, bool playing);
    // A frame taken for sound without a test (its samples could no longer be read): the silence
    // countdown starts anew, so a song that may still play is never left for silence.
    void frameTakenForSound() { silenceCountdown_ = kSilenceCountdownStart; }
    // The 1 s tick while playing: the clock moves on one second, then the limit applies.
    void clockTick();
    // The 250 ms tick: counts silence down while a song plays.
    void marqueeTick(bool playing);

    int SilenceCount() const { return silenceCount_; }
    int SilenceCountdown() const { return silenceCountdown_; }
    // Whole seconds of the clock, for the time display.
    std::int64_t songClockSeconds() const;

private:
    bool timeIsUp() const;
    void tellClock() const;
    // Where the song clock stands now, in milliseconds: its whole seconds and the time since
    // its last tick (or reset), which never counts as a whole second.
    std::int64_t clockPositionMs() const;

    const PlayerOptions& options_;
    std::function<bool()> moveOn_;
    MonotonicMs monotonicMs_;
    std::function<void(std::int64_t seconds)> clockListener_;
    double songClock_ = 0.0;
    double songTimeLimit_;
    int silenceCount_ = 0;
    int silenceCountdown_ = 0;
    int subsongLengthMs_ = -1;
    // Where on the song clock the current subsong began (ms): 0 when it began with the clock,
    // later for a subsong stepped to while the clock ran.
    std::int64_t subsongStartMs_ = 0;
    std::int64_t lastTickAtMs_ = 0;  // monotonic time of the clock's last tick or reset
    std::optional<std::int64_t> heldSinceTickMs_;  // while paused: where in its second it stands
};

}  // namespace nebrik
