// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/EntryLengths.h"

namespace nebrik {

QString formatEntryLength(qint64 ms) {
    if (ms < 0) return {};
    const qint64 seconds = (ms + 500) / 1000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString secondsText = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0) return QStringLiteral("%1:%2").arg(minutes).arg(secondsText);
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secondsText);
}

QString playlistSummaryText(int entries, qint64 knownMs, int entriesKnown) {
    QString text =
        entries == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(entries);
    if (entriesKnown <= 0) return text;
    text += QStringLiteral(", ") + formatEntryLength(knownMs);
    if (entriesKnown < entries) text += QStringLiteral(" known for %1").arg(entriesKnown);
    return text;
}

}  // namespace nebrik
