/*
 * Drives secondElapsed from a repeating timer; setRunning(true) leaves an active timer alone, so
 * repeated calls don't postpone the next tick.
 */
#include "app/SongClockTicker.h"

namespace nebrik {

SongClockTicker::SongClockTicker(QObject* parent) : QObject(parent) {
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &SongClockTicker::secondElapsed);
}

void SongClockTicker::setRunning(bool running) {
    if (!running)
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start();
}

}  // namespace nebrik
