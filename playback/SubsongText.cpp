// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/SubsongText.h"

#include "playlist/EntryLengths.h"

namespace nebrik {

// Builds both texts from the song state alone, its 0-based subsong numbers shown from 1. A refused
// load gives empty text; a songError does not, so a subsong that crashed is still named.
QString SubsongLine(const SongState& song) {
    if (!song.loaded || !song.loadError.isEmpty()) return {};
    QString line =
        QStringLiteral("subsong %1 of %2").arg(song.subsong + 1).arg(song.lastSubsong + 1);
    if (const QString length = formatEntryLength(song.subsongLengthMs); !length.isEmpty())
        line += QStringLiteral(", ") + length;
    return line;
}

QString SubsongBadge(const SongState& song) {
    if (!song.loaded || !song.loadError.isEmpty()) return {};
    const QString length = formatEntryLength(song.subsongLengthMs);
    // 0 is the last index of a single subsong, so only the length is left.
    if (song.lastSubsong == 0) return length;
    QString badge = QStringLiteral("%1/%2").arg(song.subsong + 1).arg(song.lastSubsong + 1);
    if (!length.isEmpty()) badge += QLatin1Char(' ') + length;
    return badge;
}

}  // namespace nebrik
