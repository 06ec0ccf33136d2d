// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the player shows of the subsong that plays: which one of how many, and its own length
// when the file gives one. GUI thread only.
#include <QString>

#include "playback/SongState.h"

namespace nebrik {

// "subsong 2 of 6, 0:19" (or "subsong 2 of 6" without a TIME line) for the information window;
// empty while no playable song is loaded.
QString SubsongLine(const SongState& song);
// "2/6 0:19" after the title in the rolled-up bar; empty for a file of a single subsong without
// a length, whose title says it all.
QString SubsongBadge(const SongState& song);

}  // namespace nebrik
