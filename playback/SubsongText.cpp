// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/SubsongText.h"

#include <algorithm>

namespace nebrik {

QString MinutesSeconds(qint64 ms) {
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    return QString::number(seconds / 60) + QLatin1Char(':') +
           QString::number(seconds % 60).rightJustified(2, QLatin1Char('0'));
}

namespace {

QString lengthOf(const SongState& song) {
    return song.subsongLengthMs >= 0 ? MinutesSeconds(song.subsongLengthMs) : QString();
}

}  // namespace

QString SubsongLine(const SongState& song) {
    if (!song.loaded || !song.loadError.isEmpty()) return {};
    QString line =
        QStringLiteral("subsong %1 of %2").arg(song.subsong + 1).arg(song.lastSubsong + 1);
    if (const QString length = lengthOf(song); !length.isEmpty())
        line += QStringLiteral(", ") + length;
    return line;
}

QString SubsongBadge(const SongState& song) {
    if (!song.loaded || !song.loadError.isEmpty()) return {};
    const QString length = lengthOf(song);
    if (song.lastSubsong == 0) return length;
    QString badge = QStringLiteral("%1/%2").arg(song.subsong + 1).arg(song.lastSubsong + 1);
    if (!length.isEmpty()) badge += QLatin1Char(' ') + length;
    return badge;
}

}  // namespace nebrik
