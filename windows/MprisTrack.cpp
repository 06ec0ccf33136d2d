// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/MprisTrack.h"

#include <QDBusObjectPath>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace nebrik {
namespace {

// The header's values keep their quotation marks for the player's own display; desktops show
// names without them.
QString unquoted(const QString& value) {
    // The size test keeps a value that is one single quotation mark as it stands, since that mark
    // both starts and ends it. A bare pair of marks comes out empty.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

QString titleOf(const MprisTrack& track) {
    const QString title = unquoted(track.song.Title);
    if (!title.isEmpty()) return title;
    // A missing title, or one that is only a pair of marks, falls back to the part of the path
    // after the last slash: "/music/a.sap" shows as "a.sap".
    return QFile::decodeName(track.fileName).section(QLatin1Char('/'), -1);
}

}  // namespace

QVariantMap MprisMetadata(const MprisTrack& track) {
    QVariantMap map;
    if (!track.loaded) {
        map.insert(QStringLiteral("mpris:trackid"),
                   QVariant::fromValue(QDBusObjectPath(
                       QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))));
        return map;
    }
    // The id follows the serial, and MprisService::setPosition ignores a request whose id differs
    // from the current one.
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/nebrik/track/") +
                                                   QString::number(track.serial))));
    map.insert(QStringLiteral("xesam:title"), titleOf(track));
    const QString artist = unquoted(track.song.Author);
    if (!artist.isEmpty()) map.insert(QStringLiteral("xesam:artist"), QStringList{artist});
    map.insert(QStringLiteral("xesam:url"),
               QUrl::fromLocalFile(QFileInfo(QFile::decodeName(track.fileName)).absoluteFilePath())
                   .toString(QUrl::FullyEncoded));
    map.insert(QStringLiteral("xesam:trackNumber"), track.subsong + 1);
    if (track.lengthMs) map.insert(QStringLiteral("mpris:length"), qint64(*track.lengthMs * 1000));
    return map;
}

double MprisVolume(int sliderValue) { return std::clamp(sliderValue, 0, 100) / 100.0; }

int SliderVolume(double mprisVolume, int step) {
    // NaN would pass through the clamp and has no defined rounding, so it gives 0, as the
    // infinities do.
    if (!std::isfinite(mprisVolume)) return 0;
    const double clamped = std::clamp(mprisVolume, 0.0, 1.0);
    const int unit = std::max(step, 1);
    // Rounds to the nearest whole step: 0.52 with a step of 5 is 10.4 steps, so 10, and gives 50.
    // A step below 1 counts as 1, which keeps the division valid.
    return int(std::lround(clamped * 100.0 / unit)) * unit;
}

QString MprisPlaybackStatus(bool playing, bool paused) {
    if (!playing) return QStringLiteral("Stopped");
    return paused ? QStringLiteral("Paused") : QStringLiteral("Playing");
}

}  // namespace nebrik
