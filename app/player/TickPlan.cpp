// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/player/TickPlan.h"

namespace nebrik {

TickPlan TickPlan::forPlayer(bool shown, bool silenceDetection) {
    if (shown) return TickPlan{};
    if (silenceDetection)
        return TickPlan{.analyserTicks = false,
                        .titleIntervalMs = kTitleIntervalMs,
                        .silenceTestLooksBack = true,
                        .clockCarriesTitleTick = false};
    return TickPlan{.analyserTicks = false,
                    .titleIntervalMs = kDeviceWatchIntervalMs,
                    .silenceTestLooksBack = false,
                    .clockCarriesTitleTick = true};
}

}  // namespace nebrik
