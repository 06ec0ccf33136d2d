// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What is known of the song the playback controller has loaded, as one value: the controller
// publishes it whole with one signal (PlaybackController::songChanged), and the song timer, the
// presenter, the information window and the desktop's media controls read it there instead of
// asking the decoder or the file again. Plain value; GUI thread only.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "playlist/SongInfo.h"

namespace nebrik {

// What made the song state new.
enum class SongChange {
    Loaded,           // a file was loaded, or refused (loadError says why)
    SubsongSelected,  // another subsong of the same file started from its beginning
    Failed,           // the current subsong cannot play (songError says why)
};

struct SongState {
    bool loaded = false;     // a load has happened, also a refused one
    QByteArray file;         // the file of the last load, as given
    int entryPosition = -1;  // 0-based playlist position of the entry when it was loaded, or -1
    int subsong = 0;         // 0-based, the one that plays
    int lastSubsong = 0;
    int subsongLengthMs = -1;  // the subsong's own length (its TIME line); -1 when none is given
    TsongInfo info;            // author, title, date and whether the tune is stereo
    QString loadError;         // why the file cannot play; empty when it can
    QString loadWarning;       // what the decoder warned about while loading; empty when nothing
    // The picks passed over on the way to this song because they could not play, each as
    // "name: why"; empty unless the player moved on by itself past such entries.
    QStringList skipped;
    // Why the current subsong cannot play: it crashed the emulator when chosen, its emulation
    // stopped while it played, or its output could not start. Start refuses it until another
    // subsong or file is chosen.
    QString songError;

    bool stereo() const { return info.Stereo; }
    bool playable() const { return loaded && loadError.isEmpty() && songError.isEmpty(); }
};

}  // namespace nebrik
