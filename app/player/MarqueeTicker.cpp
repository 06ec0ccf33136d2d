// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/player/MarqueeTicker.h"

namespace nebrik {

MarqueeTicker::MarqueeTicker(QObject* parent) : QObject(parent) {
    connect(&schedule_, &TickSchedule::due, this, &MarqueeTicker::tick);
}

void MarqueeTicker::tick() {
    Q_EMIT ticked();
    if (shown_) Q_EMIT stepDue();
}

}  // namespace nebrik
