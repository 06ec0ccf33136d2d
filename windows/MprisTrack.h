// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the desktop's media controls (MPRIS 2) are told about the song: its metadata map, the
// playback status and the volume, built from the player's own state. Plain functions; GUI
// thread only.
#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "playlist/SongInfo.h"

namespace nebrik {

struct MprisTrack {
    int serial = 0;       // counts loads and subsong changes; names the track
    bool loaded = false;  // false: no track
    QByteArray fileName;  // raw bytes of the path
    int subsong = 0;      // 0-based
    TsongInfo song;
    std::optional<qint64> lengthMs;  // the subsong's TIME, when the file gives one
};

// mpris:trackid, xesam:title, xesam:artist, xesam:url and (when known) mpris:length in
// microseconds. Without a track only the "no track" id.
QVariantMap MprisMetadata(const MprisTrack& track);

// The volume slider's 0..100 as MPRIS's 0.0..1.0, and back (held to the range, to whole steps
// of the slider).
double MprisVolume(int sliderValue);
int SliderVolume(double mprisVolume, int step);

QString MprisPlaybackStatus(bool playing, bool paused = false);

}  // namespace nebrik
