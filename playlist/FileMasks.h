// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two file masks of intake and playlist code: "*.pla" playlists and "*.sap" tunes, compared
// without regard to case. Any thread.
#include <QByteArrayView>
#include <QStringView>

namespace nebrik {

inline bool isPlaylistName(QStringView name) { return name.endsWith(u".pla", Qt::CaseInsensitive); }
inline bool isPlaylistName(QByteArrayView name) {
    return name.size() >= 4 && name.last(4).compare(".pla", Qt::CaseInsensitive) == 0;
}

inline bool isSapName(QStringView name) { return name.endsWith(u".sap", Qt::CaseInsensitive); }
inline bool isSapName(QByteArrayView name) {
    return name.size() >= 4 && name.last(4).compare(".sap", Qt::CaseInsensitive) == 0;
}

}  // namespace nebrik
