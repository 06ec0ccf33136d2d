// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/player/SongClockTicker.h"

namespace nebrik {

SongClockTicker::SongClockTicker(QObject* parent) : QObject(parent) {
    connect(&schedule_, &TickSchedule::due, this, &SongClockTicker::secondElapsed);
}

void SongClockTicker::setRunning(bool running) {
    if (!running)
        schedule_.stop();
    else if (!schedule_.isActive())
        schedule_.start();
}

}  // namespace nebrik
