// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How lengths read as the playlist shows them: one entry's at the right of its row, and what the
// whole list holds in its tooltip. Plain functions.
#include <QString>
#include <QtGlobal>

namespace nebrik {

// "m:ss" to the nearest second, "h:mm:ss" from an hour on; empty for an unknown (negative)
// length.
QString formatEntryLength(qint64 ms);

// "N entries, <total>" when every entry's length is known, "N entries, <total> known for M"
// when only M are, and "N entries" when none is ("1 entry" for one).
QString playlistSummaryText(int entries, qint64 knownMs, int entriesKnown);

}  // namespace nebrik
