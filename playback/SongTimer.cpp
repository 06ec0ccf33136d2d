// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/SongTimer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "playback/Settings.h"

namespace nebrik {

namespace {

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

SongTimer::SongTimer(const PlayerOptions& options, std::function<bool()> moveOn,
                     MonotonicMs monotonicMs)
    : options_(options),
      moveOn_(std::move(moveOn)),
      monotonicMs_(monotonicMs ? std::move(monotonicMs) : MonotonicMs(steadyMs)),
      songTimeLimit_(kDefaultSongTimeLimit),
      lastTickAtMs_(monotonicMs_()) {}

double SongTimer::AddSeconds(std::int64_t seconds, double time) {
    return (time * kSecondsPerDay + static_cast<double>(seconds)) / kSecondsPerDay;
}

// nearbyint rounds in the current mode, which the program keeps at round-to-nearest-even; fmod
// takes the low 16 bits of any whole number a double holds exactly.
std::uint16_t SongTimer::silenceUnits(double magnitude) {
    const double rounded = std::nearbyint(std::fabs(magnitude * kSilenceScale));
    if (!std::isfinite(rounded)) return 1;  // garbage is never taken for silence
    return static_cast<std::uint16_t>(std::fmod(rounded, 65536.0));
}

void SongTimer::ResetSongClock() {
    heldSinceTickMs_.reset();
    songClock_ = 0.0;
    subsongStartMs_ = 0;
    lastTickAtMs_ = monotonicMs_();
    tellClock();
}

void SongTimer::tellClock() const {
    if (clockListener_) clockListener_(songClockSeconds());
}

// A load also starts the silent time anew: a countdown left at 1 by the previous song would
// otherwise never pass 1 again, and a song silent from its start would play on for ever.
void SongTimer::songLoaded(int lengthMs) {
    silenceCount_ = 0;
    silenceCountdown_ = kSilenceCountdownStart;
    // A load halts the output, and the Start that plays the file begins the clock at 0.
    subsongLengthMs_ = lengthMs;
    subsongStartMs_ = 0;
}

// The clock ticks whole seconds from Start, so a subsong stepped to between two ticks would lose
// the part of a second that had passed since the last tick, were its length counted in ticks:
// its start is taken to the millisecond instead.
void SongTimer::subsongSelected(int lengthMs) {
    subsongLengthMs_ = lengthMs;
    subsongStartMs_ = clockPositionMs();
}

// While the clock stands (stopped) the time since its reset is no part of a second of it: Start
// resets it anyway.
std::int64_t SongTimer::clockPositionMs() const {
    const std::int64_t sinceTick =
        heldSinceTickMs_ ? *heldSinceTickMs_
                         : std::clamp<std::int64_t>(monotonicMs_() - lastTickAtMs_, 0, 999);
    return songClockSeconds() * 1000 + sinceTick;
}

void SongTimer::holdClock() {
    if (heldSinceTickMs_) return;
    heldSinceTickMs_ = clockPositionMs() % 1000;
}

int SongTimer::releaseClock() {
    const std::int64_t sinceTick = heldSinceTickMs_.value_or(0);
    heldSinceTickMs_.reset();
    lastTickAtMs_ = monotonicMs_() - sinceTick;
    return static_cast<int>(1000 - sinceTick);
}

int SongTimer::jumpTo(std::int64_t positionMs) {
    const std::int64_t clockMs = subsongStartMs_ + std::max<std::int64_t>(positionMs, 0);
    songClock_ = static_cast<double>(clockMs / 1000) / kSecondsPerDay;
    const std::int64_t sinceTick = clockMs % 1000;
    if (heldSinceTickMs_) heldSinceTickMs_ = sinceTick;
    lastTickAtMs_ = monotonicMs_() - sinceTick;
    tellClock();
    return static_cast<int>(1000 - sinceTick);
}

void SongTimer::follow(const SongState& song, SongChange change) {
    if (change == SongChange::Loaded)
        songLoaded(song.subsongLengthMs);
    else if (change == SongChange::SubsongSelected)
        subsongSelected(song.subsongLengthMs);
}

bool SongTimer::CheckSilence(std::span<const float> spectrum) {
    if (!options_.silenceDetection() || spectrum.size() < kSilenceBins) return false;
    std::uint16_t sum = 0;  // wraps around like the 16-bit sum it stands for
    for (std::size_t bin = 0; bin < kSilenceBins; ++bin)
        sum = static_cast<std::uint16_t>(sum + silenceUnits(spectrum[bin]));
    if (sum != 0) return false;
    ++silenceCount_;
    return true;
}

bool SongTimer::testSpectrumForSilence(std::span<const float> spectrum, bool playing) {
    const bool silent = playing && CheckSilence(spectrum);
    if (!silent) frameTakenForSound();
    return silent;
}

void SongTimer::clockTick() {
    songClock_ = AddSeconds(1, songClock_);
    lastTickAtMs_ = monotonicMs_();
    tellClock();
    if (options_.jumpToNextSong() && timeIsUp()) moveOn_();
}

// A subsong whose file gives its length ends at the first tick at which strictly more than that
// length has passed since the subsong began (a length of whole seconds from Start gets one more
// tick: the clock starts at Start, a little before the first sound is heard, and the tune's end
// must never be cut off); any other subsong at the first tick strictly later than the limit.
bool SongTimer::timeIsUp() const {
    if (options_.useSongLength() && subsongLengthMs_ > 0)
        return songClockSeconds() * 1000 - subsongStartMs_ > std::int64_t{subsongLengthMs_};
    return songClock_ > songTimeLimit_;
}

void SongTimer::marqueeTick(bool playing) {
    if (!playing || !options_.silenceDetection() || silenceCount_ == 0) return;
    --silenceCountdown_;
    if (silenceCountdown_ == 1) moveOn_();
}

std::int64_t SongTimer::songClockSeconds() const {
    return std::llround(songClock_ * kSecondsPerDay);
}

}  // namespace nebrik
