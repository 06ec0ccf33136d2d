// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 250 ms tick of the scrolling title, from creation until exit. Every tick is announced
// (the silence countdown counts on it); the title only steps while it can be seen, so a hidden
// or rolled-up window draws nothing. Out of sight the player may slow it down (TickPlan).
// GUI thread only.
#include <QObject>

#include "app/player/TickSchedule.h"

namespace nebrik {

class MarqueeTicker : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 250;

    explicit MarqueeTicker(QObject* parent = nullptr);

    void start() { schedule_.start(); }
    void stop() { schedule_.stop(); }
    // Another period from the next tick on (the title's own while it can be seen).
    void setIntervalMs(int intervalMs) { schedule_.setIntervalMs(intervalMs); }
    // Steps now when the next tick is due within `slackMs`: shares a wake-up that happens anyway.
    void takeIfDueWithin(int slackMs) { schedule_.takeIfDueWithin(slackMs); }
    // Whether the title can be seen.
    void setShown(bool shown) { shown_ = shown; }
    bool isTicking() const { return schedule_.isActive(); }
    int intervalMs() const { return schedule_.intervalMs(); }
    bool isShown() const { return shown_; }

Q_SIGNALS:
    void ticked();   // every tick
    void stepDue();  // ticks while shown

private:
    void tick();

    TickSchedule schedule_{kIntervalMs};
    bool shown_ = true;
};

}  // namespace nebrik
