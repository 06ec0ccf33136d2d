// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record behind each playlist row. GUI thread only.
#include <QByteArray>

#include "playlist/SongInfo.h"

namespace nebrik {

struct TPlayListNode {
    TsongInfo Info;        // Author and Title as the title reader found them in the header
    QByteArray FileName;   // the file name's raw bytes, exactly as added (never empty)
    QByteArray ShortName;  // no short names on this platform: always empty
    int LengthMs = -1;     // the first subsong's length from the header; -1 while unknown
};

}  // namespace nebrik
