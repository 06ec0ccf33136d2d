// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A periodic tick kept on a fixed schedule: each tick falls due one interval after the previous
// one fell due, not one interval after it ran. A tick may therefore be taken a little early,
// when the GUI thread is awake for another timer anyway, without the period growing shorter on
// average: the song clock must not run fast because its seconds share a wake-up with the
// analyser. A tick more than an interval late restarts the schedule from then, as a plain timer
// would, rather than firing a burst of ticks. GUI thread only.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace nebrik {

class TickSchedule : public QObject {
    Q_OBJECT
public:
    explicit TickSchedule(int intervalMs, QObject* parent = nullptr);

    // The first tick one interval from now; a running schedule starts over.
    void start() { startIn(intervalMs_); }
    // The first tick `firstMs` from now (a clock that stood still part-way through a period).
    void startIn(int firstMs);
    void stop();
    bool isActive() const { return timer_.isActive(); }
    int intervalMs() const { return intervalMs_; }
    // Another period from the next tick on: that tick falls due one new interval after the last
    // one fell due (at once when that moment has passed).
    void setIntervalMs(int intervalMs);
    // Milliseconds until the next tick is due (0 when overdue); -1 while stopped.
    qint64 msUntilDue() const;
    // Ticks now if the next tick falls due within `slackMs`.
    void takeIfDueWithin(int slackMs);

Q_SIGNALS:
    void due();

private:
    void fire();
    void arm();

    int intervalMs_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 nextDueMs_ = 0;
};

}  // namespace nebrik
