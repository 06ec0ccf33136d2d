// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which periodic work runs, from whether the player's window can be seen and whether silence
// detection is on. Seen, everything runs as it always did: the analyser's 35 ms tick (which also
// tests for silence and carries the clock's and the title's ticks) and the title's 250 ms tick.
// Out of sight only what the listener needs goes on: the song clock's 1 s tick while playing (the
// song time limit depends on it), the sound device's comings and goings, which may be taken a
// second late, and, with silence detection on, the silence test and its 250 ms countdown. The
// test then looks back over the sound heard since its last look, frame by frame as the analyser
// would have, so the silence rule holds as it does on screen. Plain values; GUI thread.
namespace nebrik {

struct TickPlan {
    static constexpr int kTitleIntervalMs = 250;
    // Out of sight with silence detection off, the title's tick only watches the sound device.
    static constexpr int kDeviceWatchIntervalMs = 1000;

    bool analyserTicks = true;  // the 35 ms analyser tick, from the first Start
    int titleIntervalMs = kTitleIntervalMs;
    // The silence test looks back over the sound heard, on each title tick before its countdown.
    bool silenceTestLooksBack = false;
    // The clock's 1 s tick takes a title tick that falls due before the next second, so the
    // player wakes once a second while it plays out of sight.
    bool clockCarriesTitleTick = false;

    static TickPlan forPlayer(bool shown, bool silenceDetection);
    bool operator==(const TickPlan&) const = default;
};

}  // namespace nebrik
