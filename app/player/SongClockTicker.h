// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The song clock's 1 s tick while a song plays. The count goes on while the window cannot be
// seen, since the song time limit depends on it; only the digits are not redrawn then (the
// display draws nothing while hidden). GUI thread only.
#include <QObject>

#include "app/player/TickSchedule.h"

namespace nebrik {

class SongClockTicker : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 1000;

    explicit SongClockTicker(QObject* parent = nullptr);

    // Follows the controller: the clock runs only while playing. Starting restarts the second.
    void setRunning(bool running);
    // Runs on with the next second due in `firstMs`: the clock stood still within a second, or
    // was set to a place within one.
    void runOnIn(int firstMs) { schedule_.startIn(firstMs); }
    bool isTicking() const { return schedule_.isActive(); }
    int intervalMs() const { return schedule_.intervalMs(); }
    // Ticks now when the next second is due within `slackMs`: shares a wake-up that happens
    // anyway. The seconds stay on their schedule, so the clock does not run fast.
    void takeIfDueWithin(int slackMs) { schedule_.takeIfDueWithin(slackMs); }

Q_SIGNALS:
    void secondElapsed();

private:
    TickSchedule schedule_{kIntervalMs};
};

}  // namespace nebrik
