#pragma once
// The record behind each playlist row. GUI thread only.
#include <QByteArray>

#include "playlist/SongInfo.h"

namespace nebrik {

struct TPlayListNode {
    TsongInfo Info;        // carried with the entry; the playlist itself never fills it
    QByteArray FileName;   // the file name's raw bytes, exactly as added (never empty)
    QByteArray ShortName;  // no short names on this platform: always empty
};

}  // namespace nebrik
