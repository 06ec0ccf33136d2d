// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/player/TickSchedule.h"

#include <algorithm>

namespace nebrik {

TickSchedule::TickSchedule(int intervalMs, QObject* parent)
    : QObject(parent), intervalMs_(intervalMs) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TickSchedule::fire);
    clock_.start();
}

void TickSchedule::startIn(int firstMs) {
    nextDueMs_ = clock_.elapsed() + std::clamp(firstMs, 0, intervalMs_);
    arm();
}

void TickSchedule::stop() { timer_.stop(); }

void TickSchedule::setIntervalMs(int intervalMs) {
    if (intervalMs == intervalMs_) return;
    nextDueMs_ += intervalMs - intervalMs_;
    intervalMs_ = intervalMs;
    if (timer_.isActive()) arm();
}

qint64 TickSchedule::msUntilDue() const {
    if (!timer_.isActive()) return -1;
    return std::max<qint64>(0, nextDueMs_ - clock_.elapsed());
}

void TickSchedule::takeIfDueWithin(int slackMs) {
    if (timer_.isActive() && nextDueMs_ - clock_.elapsed() <= slackMs) fire();
}

void TickSchedule::fire() {
    const qint64 now = clock_.elapsed();
    nextDueMs_ += intervalMs_;
    if (nextDueMs_ < now) nextDueMs_ = now + intervalMs_;
    arm();
    Q_EMIT due();
}

void TickSchedule::arm() { timer_.start(int(std::max<qint64>(0, nextDueMs_ - clock_.elapsed()))); }

}  // namespace nebrik
